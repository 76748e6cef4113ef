// The stage of the interactive sample story end to end, read fresh from the
// development service: the loading screen shows the cover, then the fitted
// backdrop; chapter 1 loads its harbour once, pans for the arrival, draws
// Wren with the skin picked, turns to Orrin (mirrored on the right), keeps
// the rain until the effect changes and moves the camera close for the keys
// and back after them. A second launch shows the pictures from the disk
// cache with the service refusing them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "gui/GList.h"
#include "gui/GLoader.h"
#include "gui/GRoot.h"
#include "gui/NTexture.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/HomeData.h"
#include "model/ReadEvents.h"
#include "reader/ReadBgControl.h"
#include "reader/ReadCameraControl.h"
#include "reader/ReadEffectControl.h"
#include "reader/ReadMainControl.h"
#include "reader/ReadRoleControl.h"
#include "reader/RoleComponent.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChapterMgr.h"
#include "story/NovelLoadingView.h"
#include "story/NovelMgr.h"
#include "ui/CommonLoadUtil.h"
#include "ui/UIMgr.h"

namespace {

double Now() {
    return engine::Clock::Get().MonotonicSeconds();
}

// What the stage shows once a line is in place.
struct Staged {
    int type = 0;
    float bgX = 0, bgScale = 0, rightScaleX = 0;
    std::string effect, effectId, leftBody;
    bool left = false, right = false;
    double stagedAfter = 0;  // seconds from its start to its stage being in place
};

class StageEndToEndTest : public e2e::AppTest {
protected:
    void TearDown() override {
        engine::EventBus::Inst().UnregisterAll(this);
        AppTest::TearDown();
    }
    static ReadMainControl* Engine() {
        gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView("ReadView") : nullptr;
        return panel ? panel->Owner().GetComponent<ReadMainControl>() : nullptr;
    }
    static NovelLoadingView* Loading() {
        gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView("NovelLoadingView") : nullptr;
        return panel ? panel->Owner().GetComponent<NovelLoadingView>() : nullptr;
    }
    // Opens 101's loading screen and notes every picture its backdrop loader shows until the reader.
    std::vector<std::string> LoadingPictures() {
        std::vector<std::string> shown;
        NovelMgr::Inst().OpenNovelLoading(HomeData::Inst().GetNovelById("101"));
        EXPECT_TRUE(PumpUntil([&] {
            if (NovelLoadingView* view = Loading(); view && view->icon && view->icon->Texture()) {
                const std::string path = view->icon->Texture()->Path();
                if (shown.empty() || shown.back() != path) shown.push_back(path);
            }
            return Engine() != nullptr;
        })) << env->Log().Dump();
        return shown;
    }
    void Listen() {
        auto& bus = engine::EventBus::Inst();
        bus.Register<ReadNextChatStartEvent>(this, [this](const ReadNextChatStartEvent& e) {
            if (e.chat) startAt[e.chat->id] = Now();
        });
        bus.Register<ReadNextChatRoleAnimEndEvent>(
            this, [this](const ReadNextChatRoleAnimEndEvent& e) { stagedAt[e.chat->id] = Now(); });
        bus.Register<ReadNextChatDoneEvent>(
            this, [this](const ReadNextChatDoneEvent& e) { dones.push_back(e.chat); });
    }
    bool DoneAfter(size_t count) {
        return PumpUntil([&] {
            ReadMainControl* engine = Engine();
            return engine && engine->currentChatFinished && dones.size() > count;
        });
    }
    Staged Snapshot(const ChapterChatPtr& chat) {
        ReadMainControl* engine = Engine();
        Staged s;
        s.type = chat->chatType;
        s.bgX = engine->bgControl->bg->X();
        s.bgScale = engine->bgControl->bg->ScaleX();
        s.rightScaleX = engine->roleControl->rightRoleNode->ScaleX();
        gui::GComponent* layer = engine->effectControl->effectLayer;
        s.effect = layer->NumChildren() ? layer->GetChildAt(0)->ResourceURL() : "";
        s.effectId = layer->NumChildren() ? layer->GetChildAt(0)->Id() : "";
        RoleComponent* left = engine->roleControl->leftRole.get();
        s.left = left->GetIsVisible();
        s.right = engine->roleControl->rightRole->GetIsVisible();
        s.leftBody = left->body->Texture() ? left->body->Texture()->Path() : "";
        s.stagedAfter = stagedAt[chat->id] - startAt[chat->id];
        return s;
    }
    // The rows of the option list shown now, if any.
    static gui::GList* Options() {
        for (const char* box : {"RoleSelectDialogNode/RoleSelectDialog", "LeftDialogNode/LeftDialog",
                                "RightDialogNode/RightDialog", "CenterDialogNode/CenterDialog",
                                "PhoneDialogNode/PhoneDialog", "MessageDialogNode/MessageDialog"}) {
            auto* list = gui::TestDriver::Find<gui::GList>(std::string("ReadView/") + box + "/optionList");
            if (list && list->OnStage() && list->InternalVisible() && list->NumChildren() > 0) return list;
        }
        return nullptr;
    }
    bool Tap(const std::string& path) {
        if (!PumpUntil([] { return !gui::GRoot::Inst().ModalWaiting(); })) return false;
        return gui::TestDriver::Tap(path);
    }
    // Acts on the finished line as a reader would; the option is the one taken where there is a choice.
    bool Act(const ChapterChatPtr& chat, int option) {
        const size_t before = dones.size();
        auto walked = [&] { return dones.size() > before || !Engine()->currentChatFinished; };
        if (chat->chatType == 4) {
            // A name of the reader's own instead of the proposed one.
            auto* input = gui::TestDriver::Find("ReadView/NameInputDialogNode/NameInputDialog/nameInputTxt");
            if (!input) return false;
            input->SetText("");
            return gui::TestDriver::TypeText("ReadView/NameInputDialogNode/NameInputDialog/nameInputTxt",
                                             "Ivy") &&
                   Tap("ReadView/NameInputDialogNode/NameInputDialog/confirmBtn");
        }
        if (chat->chatType == 3) {
            // The look in view: its video unlocks it (the desktop rewards at once), then confirm or buy.
            const std::string box = "ReadView/RoleSelectDialogNode/RoleSelectDialog/contentNode/";
            return PumpUntil(
                [&] {
                    if (walked()) return true;
                    for (const char* button : {"videoBtn", "buyBtn", "confirmBtn"}) {
                        gui::GObject* found = gui::TestDriver::Find(box + button);
                        if (found && found->Visible()) {
                            gui::TestDriver::Tap(found);
                            break;
                        }
                    }
                    engine::RunSeconds(0.1);
                    return walked();
                },
                20);
        }
        if (chat->selectId != 0) {
            // The rows take taps once they have unfolded: tap until the choice is taken.
            return PumpUntil(
                [&] {
                    if (walked()) return true;
                    gui::GList* list = Options();
                    if (list)
                        gui::TestDriver::Tap(list->GetChildAt(std::min(option, list->NumChildren() - 1)));
                    engine::RunSeconds(0.1);
                    return walked();
                },
                20);
        }
        const std::string target = chat->chatType == 6   ? "ReadView/PhoneDialogNode/PhoneDialog"
                                   : chat->chatType == 7 ? "ReadView/MessageDialogNode/MessageDialog"
                                                         : "ReadView/globalTouch";
        for (int i = 0; i < 3 && !walked(); ++i)
            if (!Tap(target)) return false;
        return walked();
    }

    std::map<std::string, double> startAt, stagedAt;
    std::vector<ChapterChatPtr> dones;
};

TEST_F(StageEndToEndTest, ChapterOneStagesItsScenesAndASecondLaunchFetchesNoPicture) {
    StartService();
    LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
    LaunchApp();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    NovelPtr novel = HomeData::Inst().GetNovelById("101");
    ASSERT_TRUE(novel);
    const std::string cover = CommonLoadUtil::CacheFileOf(novel->iconUrl);
    const std::string backdrop = CommonLoadUtil::CacheFileOf(novel->bgUrl);
    // The home window's cells fetch the cover into the disk cache.
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(cover); })) << env->Log().Dump();
    Listen();

    const std::vector<std::string> loading = LoadingPictures();
    EXPECT_EQ(loading, (std::vector<std::string>{cover, backdrop})) << "the cover, then the backdrop";
    ReadMainControl* engine = Engine();
    ASSERT_TRUE(engine);
    int bgShown = 0;
    engine->bgControl->bg->onLoaded.Add([&] { ++bgShown; }, this);

    // Walk chapter 1 as a reader would.
    std::map<std::string, Staged> staged;
    std::vector<std::string> order;
    ASSERT_TRUE(DoneAfter(0)) << env->Log().Dump();
    while (order.size() < 40) {
        ChapterChatPtr chat = dones.back();
        engine::RunSeconds(0.6);  // a speaker's turn is not awaited
        staged[chat->id] = Snapshot(chat);
        order.push_back(chat->id);
        if (chat->content.rfind("Above the village", 0) == 0) break;
        const size_t before = dones.size();
        // The second option of the weather question; the first, free option elsewhere (looks: the one in
        // view).
        const bool second =
            chat->content == "Who steps off the ferry?" || chat->content == "What should I ask him first?";
        ASSERT_TRUE(Act(chat, second ? 1 : 0)) << "at " << chat->id << " \"" << chat->content << "\"";
        ASSERT_TRUE(DoneAfter(before)) << env->Log().Dump();
    }
    auto line = [&](const std::string& prefix) -> Staged {
        for (const auto& chat : dones)
            if (chat->content.rfind(prefix, 0) == 0) return staged[chat->id];
        ADD_FAILURE() << "no line \"" << prefix << "\" in " << ::testing::PrintToString(order);
        return {};
    };
    const char* rain = "ui://Read/SceneEffectRainCom";

    EXPECT_EQ(bgShown, 1) << "the harbour is loaded once for the whole chapter";
    EXPECT_GE(line("The ferry groans").stagedAfter, 4.0) << "the arrival pans for 4 s";
    EXPECT_FLOAT_EQ(line("The ferry groans").bgX, 375);
    const Staged wren = line("So this is where");
    EXPECT_TRUE(wren.left);
    // The picker takes the look in view: the first, free body.
    EXPECT_NE(wren.leftBody.find("/body/b_01_1"), std::string::npos) << wren.leftBody;
    const Staged orrin = line("You must be the new keeper");
    EXPECT_TRUE(orrin.right);
    EXPECT_FALSE(orrin.left) << "Wren left the stage for him";
    EXPECT_FLOAT_EQ(orrin.rightScaleX, -1) << "mirrored in the overturned story";
    EXPECT_FLOAT_EQ(orrin.bgX, 375 - 200);
    EXPECT_EQ(line("Storms come here").effect, rain);
    EXPECT_EQ(line("Rain sweeps in").effect, rain);
    EXPECT_EQ(line("Rain sweeps in").effectId, line("Storms come here").effectId)
        << "the same rain goes on while the value repeats";
    EXPECT_EQ(line("Mara calling").effect, "") << "the call carries no effect: the rain is gone";
    EXPECT_NEAR(line("Here are the keys").bgScale, 1.14f, 1e-3) << "the camera closes in";
    EXPECT_NEAR(line("Then I'll light it").bgScale, 1, 1e-3) << "and goes back";
    EXPECT_EQ(line("Above the village").effect, "ui://Read/SceneEffectSunCom");

    // A second launch: the service refuses every picture, the loading screen shows them all the same.
    engine->bgControl->bg->onLoaded.RemoveOwner(this);
    NewProcess();
    for (const char* pictures : {"/files/covers/*", "/files/backdrops/*", "/files/banners/*"}) {
        devservice::FaultRule refuse;
        refuse.path = pictures;
        refuse.status = 500;
        service->Faults().Set(refuse);
    }
    LaunchApp();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    const std::vector<std::string> again = LoadingPictures();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again, (std::vector<std::string>{cover, backdrop})) << "both from the disk cache";
    EXPECT_FALSE(env->Log().Contains("CommonLoadUtil")) << env->Log().Dump();
}

}  // namespace
