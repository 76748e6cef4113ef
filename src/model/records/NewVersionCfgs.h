#pragma once
#include <string>

#include <nlohmann/json_fwd.hpp>

struct NewVersionCfgs {
    std::string Lastest_ios;
    std::string Lastest_android;

    void FromJson(const nlohmann::json& j);
};
