/*
 * Payload of NewVersionRsp: both strings stay empty until FromJson fills them.
 */
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

struct NewVersionCfgs {
    std::string Lastest_ios;
    std::string Lastest_android;

    void FromJson(const nlohmann::json& j);
};
