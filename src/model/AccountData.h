#pragma once
// A sign-in provider's account, mapped from the native module's JSON by field name.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

struct AccountData {
    int32_t type = 0;  // AccountType; 0 for the desktop guest before its type is set
    std::string id;
    std::string token;  // the provider's token: never logged, never in the account file
    std::string name;
    std::string email;
    std::string avatar;

    void FromJson(const nlohmann::json& j);
    // The JSON text of an account file: every field but the token.
    std::string ToFileText() const;
};
