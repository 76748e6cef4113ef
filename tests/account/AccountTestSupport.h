#pragma once
// Fixtures of the account tests: a clean engine with the real UI packages and
// the view stack (so the shared windows open), frames pumped on the virtual
// clock while loopback peers answer in real time, and a log of the bus
// events and bridge calls the account code makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/GameDataControl.h"
#include "app/ModuleInit.h"
#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "gui/GRoot.h"
#include "gui/UIConfig.h"
#include "gui/UIPackage.h"
#include "net/NetConfig.h"
#include "platform/BaseInfo.h"
#include "platform/BridgeHooks.h"
#include "platform/TimeLog.h"
#include "support/PumpUntil.h"
#include "support/TestEnv.h"
#include "ui/ResLoader.h"
#include "ui/UIMgr.h"

namespace accounttest {

// The app pieces the account code talks to: the real UI packages, the view
// stack, the slots and listeners as the app connects them, and fresh static
// state of the service client and the cloud save.
inline void StartAppPieces() {
    ModuleInit::Connect();
    GameDataControl::ResetForTests();
    NetConfig::ResetForTests();
    BaseInfo::ResetForTests();
    TimeLog::ResetForTests();
    gui::UIPackage::SetRoot(engine::AssetsDir() + "/ui");
    ResLoader::SetRoot(engine::AssetsDir());
    gui::GRoot::Inst().Reset();
    gui::UIConfig::Inst().globalModalWaiting = "ui://Base/ModalWaitCom";
    gui::UIPackage::AddPackage("Base");
    engine::Scene::Create("UIMgr")->AddComponent<UIMgr>();
}

inline void StopAppPieces() {
    engine::Scene::Clear();
    gui::GRoot::Inst().Reset();
    gui::UIPackage::RemoveAllPackages();
    gui::UIPackage::SetRoot("");
    ResLoader::SetRoot("");
    GameDataControl::ResetForTests();
    NetConfig::ResetForTests();
}

// The same process becomes another device (or the same one after a restart):
// every engine state goes, and the preferences of dataDir are opened.
inline void OpenDevice(const std::string& dataDir) {
    StopAppPieces();
    engine::ResetEngineForTests();
    engine::SetDataDir(dataDir);
    engine::Loop::Inst().SetVirtual(true);
    engine::Preferences::Inst().Open();
    StartAppPieces();
}

using qmtest::PumpUntil;

class AccountTest : public qmtest::EngineTest {
protected:
    void SetUp() override {
        StartAppPieces();
        BridgeHooks::SetObserver([this](std::string_view hook, std::string_view arg) {
            bridgeCalls.push_back(std::string(hook) + ":" + std::string(arg));
        });
        env.RunFrames(1);
    }
    void TearDown() override {
        BridgeHooks::SetObserver(nullptr);
        StopAppPieces();
    }

    // Whether a bridge call was made ("OpenTextToast:login failed").
    bool Called(const std::string& call) const {
        for (const auto& c : bridgeCalls)
            if (c == call) return true;
        return false;
    }

    std::vector<std::string> bridgeCalls;
};

}  // namespace accounttest
