#pragma once
// The reading screen's stage on its own: the authored "Read" package, the
// image caches on the real resource loader, and a small story whose roles
// have real pictures on disk (each role's layers of its own size, so a test
// can tell whose picture a loader shows).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../story/StoryTestSupport.h"
#include "gui/GComponent.h"
#include "gui/GLoader.h"
#include "gui/GRoot.h"
#include "gui/NTexture.h"
#include "gui/UIPackage.h"
#include "model/ChapterChat.h"
#include "storage/ResCacheMgrBase.h"
#include "story/NovelMgr.h"
#include "story/RoleMgr.h"
#include "support/TestImages.h"
#include "ui/ResLoader.h"
#include "ui/UiTestSupport.h"

namespace stagetest {

using storytest::Json;

// Role id -> the width of its pictures (heights are twice that).
inline int WidthOf(const std::string& roleId) {
    return roleId == "1110001" ? 20 : roleId == "1110002" ? 22 : 24;
}

class StageTest : public uitest::UiTest, public storytest::StoryFixture {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::filesystem::copy(engine::AssetsDir() + "/ui/Read", assets.Path() + "/ui/Read",
                              std::filesystem::copy_options::recursive);
        gui::UIPackage::AddPackage("Read");
        ResCacheMgrBase::SetLoaderAllocator([] { return ResLoader::Allocate(); });
    }
    void TearDown() override {
        ResCacheMgrBase::SetLoaderAllocator(nullptr);
        UiTest::TearDown();
    }

    // Installs a story with three roles and their pictures, and makes it current.
    void UseStory(int overTurn, const std::map<std::string, std::string>& extra = {}) {
        Json roles = {
            {"1110001",
             {{"name", "Wren"},
              {"body", "b_01_1"},
              {"cloth", "casual_1"},
              {"hair", "bob_1"},
              {"multiple_skin", "0"}}},
            {"1110002",
             {{"name", "Orrin"},
              {"body", "b_02_1"},
              {"cloth", "jacket_1"},
              {"hair", "grey_1"},
              {"multiple_skin", "0"}}},
            {"1110003",
             {{"name", "Mara"},
              {"body", "b_01_2"},
              {"cloth", "sweater_2"},
              {"hair", "curly_2"},
              {"multiple_skin", "0"}}},
        };
        std::map<std::string, std::string> files = {{RoleMgr::ROLE_CONFIG_FILE, roles.dump()}};
        for (const auto& [id, role] : roles.items()) {
            const int w = WidthOf(id);
            const std::string skin = role["body"].get<std::string>().substr(5);
            const std::string dir = "images/role/" + id;
            files[dir + "/body/" + role["body"].get<std::string>() + ".png"] = qmtest::PngBytes(w, 2 * w);
            files[dir + "/cloth/" + role["cloth"].get<std::string>() + ".png"] = qmtest::PngBytes(w, 2 * w);
            files[dir + "/hair/" + role["hair"].get<std::string>() + ".png"] = qmtest::PngBytes(w, 2 * w);
            for (const char* face : {"neutral", "smile", "sad"})
                files[dir + "/face/" + std::string(face) + "_" + skin + ".png"] = qmtest::PngBytes(w, 2 * w);
            files[dir + "/cloth/raincoat_" + skin + ".png"] = qmtest::PngBytes(w, 2 * w);
        }
        files.insert(extra.begin(), extra.end());
        auto novel = storytest::MakeNovel(101);
        novel->overTurn = overTurn;
        storyDir = StoryDir("novel_101", files);
        NovelMgr::Inst().SwitchNovel(novel, storyDir);
        RoleMgr::Inst().InitRoleConfig();
    }

    // A fresh copy of a "Read" item on the root.
    gui::GComponent* Make(const std::string& item) {
        auto made = gui::UIPackage::CreateObject("Read", item);
        auto* com = made ? made->As<gui::GComponent>() : nullptr;
        if (com) gui::GRoot::Inst().AddChild(made);
        return com;
    }

    static ChapterChatPtr Line(const std::string& roleId, const std::string& faceId = "", int type = 2) {
        auto chat = std::make_shared<ChapterChat>();
        chat->id = roleId + faceId;
        chat->chatType = type;
        chat->roleId = roleId;
        chat->faceId = faceId;
        return chat;
    }
    // The width of the picture a loader shows, 0 for none.
    static int Shown(const gui::GLoader* loader) {
        return loader && loader->Texture() ? loader->Texture()->Width() : 0;
    }

    std::string storyDir;
};

}  // namespace stagetest
