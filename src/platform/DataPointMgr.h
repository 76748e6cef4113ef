#pragma once
// Marketing events for the attribution and app-analytics SDKs. Logged with
// "[DataPointMgr Track] ", then handed to both; debug builds send nothing.
// Created on first use, never initialised, without state.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Singleton.h"
#include "model/BaseMgr.h"

class DataPointMgr : public engine::Singleton<DataPointMgr>, public BaseMgr {
public:
    // A null param sends {"eventName": name} alone.
    void Track(const std::string& name, nlohmann::ordered_json param = nullptr);

private:
    friend class engine::Singleton<DataPointMgr>;
    DataPointMgr() = default;
};
