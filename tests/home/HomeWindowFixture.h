#pragma once
// The home window on its real package: the views it opens registered and the
// catalogue empty, on the first tab. Tests add their own packages and views.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "HomeFixtures.h"
#include "home/BaseTokenBar.h"
#include "home/HomeView.h"
#include "home/NovelDetailsView.h"
#include "home/StoryView.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace hometest {

class HomeWindowFixture : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        UsePackages({"Home"});
        ViewFactory::Register<HomeView>("HomeView");
        ViewFactory::Register<StoryView>("StoryView");
        ViewFactory::Register<BaseTokenBar>("BaseTokenBar");
        ViewFactory::Register<NovelDetailsView>("NovelDetailsView");
        ClearHomeData();
    }
    // Copies the shipped packages into the test's assets.
    void UsePackages(std::initializer_list<const char*> packages) {
        for (const char* package : packages)
            std::filesystem::copy(engine::AssetsDir() + "/ui/" + package, assets.Path() + "/ui/" + package,
                                  std::filesystem::copy_options::recursive);
    }
};

}  // namespace hometest
