#pragma once
// The economy's screens and managers on the real "Base", "Economy" and
// "GlobalEffect" packages, with the slots filled as at start-up, the desktop
// bridge (its simulated store answers after 1.5 s), a service time of our
// choosing and the analytics events read back from the desktop's event files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "account/Player.h"
#include "app/Main.h"
#include "app/ModuleInit.h"
#include "engine/EventBus.h"
#include "gui/GButton.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "model/AccountEvents.h"
#include "model/EconomyEvents.h"
#include "model/PurchaseProduct.h"
#include "platform/BridgeHooks.h"
#include "platform/SDKInterface.h"
#include "platform/SDKMgr.h"
#include "story/NovelUtils.h"
#include "ui/UIMgr.h"
#include "ui/UiTestSupport.h"

namespace economytest {

class EconomyTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        for (const char* package : {"Economy", "GlobalEffect"})
            std::filesystem::copy(engine::AssetsDir() + "/ui/" + package, assets.Path() + "/ui/" + package,
                                  std::filesystem::copy_options::recursive);
        // The store's package.
        std::filesystem::copy(engine::AssetsDir() + "/ui/Purchase", assets.Path() + "/ui/Purchase",
                              std::filesystem::copy_options::recursive);
        ModuleInit::Connect();
        Main::RegisterClasses();
        PurchaseCache::Reset();
        NovelUtils::catalogueClock.Fill([this] { return NovelUtils::CatalogueClock{serverTime, 0, 0}; });
        BridgeHooks::SetObserver([this](std::string_view hook, std::string_view arg) {
            if (hook == "OpenTextToast") toasts.emplace_back(arg);
        });
        auto& bus = engine::EventBus::Inst();
        bus.Register<BuyProductFinishEvent>(
            this, [this](const BuyProductFinishEvent& e) { finishes.push_back(e); });
        bus.Register<PlayerDiamondChangedEvent>(this, [this](const PlayerDiamondChangedEvent&) {
            order.push_back("diamonds " + std::to_string(Player::Inst().DiamondCnt()));
        });
        bus.Register<PlayerTicketChangedEvent>(this, [this](const PlayerTicketChangedEvent&) {
            order.push_back("tickets " + std::to_string(Player::Inst().TicketCnt()));
        });
        bus.Register<UploadGameDataEvent>(this, [this](const UploadGameDataEvent&) { ++uploads; });
        for (BaseMgr* manager : Managers()) manager->Init();
    }
    void TearDown() override {
        BridgeHooks::SetObserver(nullptr);
        engine::EventBus::Inst().UnregisterAll(this);
        UiTest::TearDown();
    }
    // The managers the start-up initialises before the catalogue (membership comes later).
    static std::vector<BaseMgr*> Managers();

    // A stand-in of a screen not built yet ("HomeView", "ReadView"): a view that only exists.
    void WriteStandInView(const std::string& name) { WriteTemplate(name, "Base", "MaskCom"); }

    static bool IsOpen(const std::string& view) { return UIMgr::Inst().CheckViewOpen(view); }
    template <class T>
    static T* View(const std::string& name) {
        gui::UIPanel* panel = UIMgr::Inst().GetView(name);
        return panel ? panel->Owner().GetComponent<T>() : nullptr;
    }
    static bool Tap(const std::string& path) { return gui::TestDriver::Tap(path); }

    // The product-analytics events sent so far, oldest first (the desktop keeps them in a file).
    std::vector<nlohmann::json> Events(const std::string& name = "") const {
        return ReadEvents(SDKInterface::SensorsEventsPath(), name, "eventName");
    }
    std::vector<nlohmann::json> MarketingEvents(const std::string& name = "") const {
        std::vector<nlohmann::json> out;
        for (auto& line : ReadEvents(SDKInterface::MarketingEventsPath(), name, "eventName"))
            if (line.value("sdk", "") == "appsflyer") out.push_back(line["eventValues"]);
        return out;
    }
    static std::vector<nlohmann::json> ReadEvents(const std::string& path, const std::string& name,
                                                  const char* key) {
        std::vector<nlohmann::json> out;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded()) continue;
            if (name.empty() || j.value(key, "") == name) out.push_back(j);
        }
        return out;
    }

    int64_t serverTime = 1767225600;  // 2026-01-01 00:00 UTC
    std::vector<std::string> toasts;
    std::vector<BuyProductFinishEvent> finishes;
    std::vector<std::string> order;
    int uploads = 0;
};

}  // namespace economytest
