#pragma once
// A clean engine plus the bridge's outward calls recorded, and helpers to run
// the bridge on the Android implementation over a recording channel.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/ModuleInit.h"
#include "platform/AdLog.h"
#include "platform/AndroidSDK.h"
#include "platform/BaseInfo.h"
#include "platform/BridgeHooks.h"
#include "platform/RecordingNativeChannel.h"
#include "platform/SDKMgr.h"
#include "support/TestEnv.h"

namespace qmtest {

class PlatformTest : public EngineTest {
protected:
    using Hook = std::pair<std::string, std::string>;

    void SetUp() override {
        // The bridge's slots filled by their owners, as the app does at start-up.
        ModuleInit::Connect();
        BaseInfo::ResetForTests();
        AdLog::SC = AdSC::CLOTH;
        AdLog::ClothId.clear();
        BridgeHooks::ResumeAudio();
        BridgeHooks::SetObserver([this](std::string_view hook, std::string_view arg) {
            hooks.emplace_back(std::string(hook), std::string(arg));
        });
        hooks.clear();
    }
    void TearDown() override { BridgeHooks::SetObserver(nullptr); }

    // Puts an AndroidSDK on a recording channel under SDKMgr; the channel stays owned by it.
    RecordingNativeChannel& UseAndroid(const std::string& commonParams = R"({"app_version":"1.0.0"})") {
        RecordingNativeChannel* channel = nullptr;
        auto sdk = std::make_unique<AndroidSDK>([&channel, commonParams](const std::string& className) {
            auto c = std::make_unique<RecordingNativeChannel>(className);
            c->SetStringResult("getCommonParams", commonParams);
            channel = c.get();
            return c;
        });
        SDKMgr::Inst().UseInterface(std::move(sdk));
        return *channel;
    }

    std::vector<std::string> HookNames() const {
        std::vector<std::string> names;
        for (const auto& h : hooks) names.push_back(h.first);
        return names;
    }
    int HookCount(const std::string& name) const {
        int n = 0;
        for (const auto& h : hooks) n += h.first == name;
        return n;
    }
    std::vector<std::string> HookArgs(const std::string& name) const {
        std::vector<std::string> args;
        for (const auto& h : hooks)
            if (h.first == name) args.push_back(h.second);
        return args;
    }

    // The event names of the channel's "track" calls (product analytics), in order.
    static std::vector<std::string> TrackedEvents(const RecordingNativeChannel& channel) {
        std::vector<std::string> names;
        for (const auto& c : channel.CallsOf("track"))
            names.push_back(nlohmann::json::parse(std::get<std::string>(c.args.at(0)))["eventName"]);
        return names;
    }
    // The "eventName" of each call of a marketing method, in order.
    static std::vector<std::string> MarketingEvents(const RecordingNativeChannel& channel,
                                                    const std::string& method) {
        std::vector<std::string> names;
        for (const auto& c : channel.CallsOf(method))
            names.push_back(nlohmann::json::parse(std::get<std::string>(c.args.at(0)))["eventName"]);
        return names;
    }

    std::vector<Hook> hooks;
};

}  // namespace qmtest
