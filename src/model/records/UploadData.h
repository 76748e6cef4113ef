#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

// The cloud-save answer: code 0 stored, 5003 active elsewhere, 5005 the service holds newer data.
struct UploadData {
    int32_t code = 0;
    std::string userData;
    int64_t dataVersion = 0;

    void FromJson(const nlohmann::json& j);
};
