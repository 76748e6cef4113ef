#pragma once
// The debug panel on the real "Base", "Economy" and "Gm" packages with the
// app's slots and view classes, the desktop bridge and its toasts noted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "devtools/GmGate.h"
#include "devtools/GmView.h"
#include "economy/EconomyTestSupport.h"
#include "engine/Settings.h"

namespace devtoolstest {

class GmTest : public economytest::EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        std::filesystem::copy(engine::AssetsDir() + "/ui/Gm", assets.Path() + "/ui/Gm",
                              std::filesystem::copy_options::recursive);
        wasBuilt = GmGate::ToolsBuilt();
        GmGate::SetToolsBuiltForTest(true);
        GmGate::ResetForTest();
        engine::Settings::Inst().Set("app.version", "1.0.0");
        engine::Settings::Inst().Set("debug.password", "915837290");
        env.RunFrames(1);
    }
    void TearDown() override {
        GmGate::SetToolsBuiltForTest(wasBuilt);
        GmGate::ResetForTest();
        EconomyTest::TearDown();
    }
    GmView* Open() {
        UIMgr::Inst().OpenView("GmView");
        env.RunSeconds(0.5);
        return View<GmView>("GmView");
    }
    bool wasBuilt = false;
};

}  // namespace devtoolstest
