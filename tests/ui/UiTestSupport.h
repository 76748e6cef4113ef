#pragma once
// A UI fixture: the real "Base" package plus small packages and view
// templates written for one test into a temporary assets folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "gui/GRoot.h"
#include "gui/UIConfig.h"
#include "gui/UIPackage.h"
#include "support/TempDir.h"
#include "support/TestEnv.h"
#include "ui/ResLoader.h"
#include "ui/UIMgr.h"

namespace uitest {

class UiTest : public qmtest::EngineTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(assets.Path() + "/ui");
        std::filesystem::copy(engine::AssetsDir() + "/ui/Base", assets.Path() + "/ui/Base",
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy(engine::AssetsDir() + "/Prefabs", assets.Path() + "/Prefabs",
                              std::filesystem::copy_options::recursive);
        gui::UIPackage::SetRoot(assets.Path() + "/ui");
        ResLoader::SetRoot(assets.Path());
        gui::GRoot::Inst().Reset();
        gui::UIConfig::Inst().globalModalWaiting = "ui://Base/ModalWaitCom";
        gui::UIPackage::AddPackage("Base");
        engine::GameObject* stack = engine::Scene::Create("UIMgr");
        stack->AddComponent<UIMgr>();
        env.RunFrames(1);
    }
    void TearDown() override {
        engine::Scene::Clear();
        gui::GRoot::Inst().Reset();
        gui::UIPackage::RemoveAllPackages();
        gui::UIPackage::SetRoot("");
        ResLoader::SetRoot("");
    }

    // A package with one plain full-screen component per name.
    void WritePackage(const std::string& package, std::initializer_list<std::string> components) {
        assets.Write("ui/" + package + "/package.json", R"({"name": ")" + package + R"("})");
        for (const auto& name : components)
            assets.Write("ui/" + package + "/" + name + ".json",
                         R"({"type": "component", "size": [750, 1334], "children": [
                              {"type": "component", "src": "Button", "name": "btnClose", "xy": [10, 10]}]})");
    }
    // A template showing package/component with the given component entries.
    void WriteTemplate(const std::string& view, const std::string& package, const std::string& component,
                       const std::string& components = "[]") {
        assets.Write("Prefabs/" + view + ".json", R"({"panel": {"package": ")" + package +
                                                      R"(", "component": ")" + component +
                                                      R"("}, "components": )" + components + "}");
    }
    static bool Loaded(const std::string& package) { return gui::UIPackage::GetByName(package) != nullptr; }

    qmtest::TempDir assets{"qm-ui-assets"};
};

}  // namespace uitest
