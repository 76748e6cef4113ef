#pragma once
// The two currencies of the wallet.
#include <cstdint>

enum class CurrencyType : int32_t {
    Diamond = 1,
    Ticket = 2,
};
