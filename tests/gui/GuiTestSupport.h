#pragma once
// A clean engine with the UI root and the demo "Base" package for one test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/GComponent.h"
#include "gui/GRoot.h"
#include "gui/UIPackage.h"
#include "support/TestEnv.h"

namespace guitest {

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(gui::UIPackage::AddPackage("UI/Base"), nullptr); }

    // Makes a package item and puts it on the root.
    template <class T = gui::GComponent>
    T* Show(const std::string& url) {
        auto obj = gui::UIPackage::CreateObjectFromURL(url);
        T* typed = dynamic_cast<T*>(obj.get());
        if (typed) gui::GRoot::Inst().AddChild(obj);
        return typed;
    }

    qmtest::TestEnv env;
};

}  // namespace guitest

#include <filesystem>
#include <fstream>
#include <map>

namespace guitest {

// Writes a package folder (file name -> text) under `root` and adds it.
inline gui::UIPackage* AddPackageFiles(const std::string& root, const std::string& name,
                                       const std::map<std::string, std::string>& files) {
    const std::string dir = root + "/" + name;
    std::filesystem::create_directories(dir);
    for (auto& [file, text] : files) std::ofstream(dir + "/" + file, std::ios::binary) << text;
    return gui::UIPackage::AddPackage(dir);
}

}  // namespace guitest
