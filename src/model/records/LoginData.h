#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

// The sign-in answer.
struct LoginData {
    std::string token;     // the service token: never logged
    std::string userData;  // Base64 of the saved key-value data
    std::string name;
    std::string portrait;  // Base64 of the avatar URL
    int32_t code = 0;
    int64_t dataVersion = 0;
    int32_t isNewUser = 0;

    void FromJson(const nlohmann::json& j);
};
