#pragma once
// Sign-in providers, as the native module and the account files number them.
enum class AccountType : int {
    Facebook = 1,
    Google = 2,
    Apple = 3,
};
