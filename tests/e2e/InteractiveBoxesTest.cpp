// The interactive sample story's boxes end to end against the development
// service: a name refused then accepted shows in later lines, the first tap
// completes a line and the second leaves it, the silver match costs its
// loaded price, the boat's timed choice takes its free option at 3 s, and
// the end page's Replay restarts the story while Home opens the home window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppHarness.h"
#include "account/Player.h"
#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "engine/Loop.h"
#include "gui/GList.h"
#include "gui/GRoot.h"
#include "gui/GTextInput.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/HomeData.h"
#include "model/ReadEvents.h"
#include "reader/ReadDialogControl.h"
#include "reader/ReadMainControl.h"
#include "reader/ReadShowDialog.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/NovelMgr.h"
#include "ui/UIMgr.h"

namespace {

// The prologue (index 0): the name line, then the leading role's first words.
constexpr const char* NAME_LINE = "10006";
// Chapter 1 (index 1): "How will you light the lamp?" and its silver branch.
constexpr const char* LAMP_LINE = "20016";
constexpr const char* LAST_LINE = "30013";

class InteractiveBoxesTest : public e2e::AppTest {
protected:
    void TearDown() override {
        engine::EventBus::Inst().UnregisterAll(this);
        AppTest::TearDown();
    }
    void Listen() {
        auto& bus = engine::EventBus::Inst();
        bus.Register<ReadNextChatStartEvent>(this, [this](const ReadNextChatStartEvent& e) {
            starts.push_back(e.chat ? e.chat->id : "null");
        });
        bus.Register<ReadNextChatDoneEvent>(
            this, [this](const ReadNextChatDoneEvent& e) { dones.push_back(e.chat->id); });
        bus.Register<ReadOptionSelectedEvent>(this, [this](const ReadOptionSelectedEvent& e) {
            taken.push_back(e.option.key + (e.isFree ? " free" : " paid"));
        });
    }
    static ReadMainControl* Engine() {
        gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView("ReadView") : nullptr;
        return panel ? panel->Owner().GetComponent<ReadMainControl>() : nullptr;
    }
    static bool Open(const std::string& view) {
        return UIMgr::HasInst() && UIMgr::Inst().CheckViewOpen(view);
    }
    static std::string Text(const std::string& path) {
        gui::GObject* object = gui::TestDriver::Find(path);
        return object ? object->Text() : "(none)";
    }
    // Opens the story through its manager on a stored position.
    bool OpenAt(int chapter, const std::string& chatId) {
        LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(101), chapter);
        LocalStorage::SetString(LocalStorageKeys::GetChatIdKey(101), chatId);
        NovelMgr::Inst().OpenNovelLoading(HomeData::Inst().GetNovelById("101"));
        return PumpUntil([] { return Engine() != nullptr; }) && Done(chatId);
    }
    bool Done(const std::string& id) {
        return PumpUntil([&] {
            ReadMainControl* engine = Engine();
            return engine && engine->currentChatFinished && !dones.empty() && dones.back() == id;
        });
    }
    bool Tap(const std::string& path) {
        if (!PumpUntil([] { return !gui::GRoot::Inst().ModalWaiting(); })) return false;
        return gui::TestDriver::Tap(path);
    }
    bool TapObject(gui::GObject* object) {
        if (!PumpUntil([] { return !gui::GRoot::Inst().ModalWaiting(); })) return false;
        return gui::TestDriver::Tap(object);
    }
    // Leaves the current line: the first tap completes its typing when it still types.
    bool Leave() {
        const size_t before = starts.size();
        if (!Tap("ReadView/globalTouch")) return false;
        if (starts.size() == before && !Tap("ReadView/globalTouch")) return false;
        return starts.size() == before + 1;
    }
    bool BackHome() {
        ReadMainControl* engine = Engine();
        if (!engine) return false;
        engine->returnBtn->onClick.Call(engine->returnBtn);
        return PumpUntil([] { return Open("HomeView") && !Open("ReadView"); });
    }

    std::vector<std::string> starts, dones, taken;
};

TEST_F(InteractiveBoxesTest, NamesChoicesTheTimedPickAndTheEndPageOfTheSampleStory) {
    StartService();
    LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
    LaunchApp();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    Listen();

    // The name line: a taken name is refused, another one is stored and shows at once.
    ASSERT_TRUE(OpenAt(0, NAME_LINE)) << env->Log().Dump();
    const std::string box = "ReadView/NameInputDialogNode/NameInputDialog/centerNode/";
    EXPECT_EQ(Text(box + "selectTitleTxt"), "Select Your Name.");
    auto* input = gui::TestDriver::Find<gui::GTextInput>(box + "nameInputTxt");
    ASSERT_TRUE(input);
    EXPECT_EQ(input->Text(), "Wren") << "the line proposes a name";
    input->SetText("");
    ASSERT_TRUE(gui::TestDriver::TypeText(box + "nameInputTxt", "orrin"));
    ASSERT_TRUE(Tap(box + "confirmBtn"));
    EXPECT_EQ(Text(box + "invalidMsgTxt"), "Please try another name.");
    EXPECT_EQ(dones.back(), NAME_LINE);
    input->SetText("");
    ASSERT_TRUE(gui::TestDriver::TypeText(box + "nameInputTxt", "Ada"));
    ASSERT_TRUE(Tap(box + "confirmBtn"));
    ASSERT_TRUE(Done("10007")) << env->Log().Dump();
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetRoleNameKey(101, "1110001")), "Ada");

    // First tap completes the typing, the second leaves the line.
    ReadMainControl* engine = Engine();
    ReadShowDialog* left = dynamic_cast<ReadShowDialog*>(engine->dialogControl->nowDialog);
    ASSERT_TRUE(left);
    EXPECT_FALSE(left->contentFinishShow);
    const size_t before = starts.size();
    ASSERT_TRUE(Tap("ReadView/globalTouch"));
    EXPECT_TRUE(left->contentFinishShow);
    EXPECT_EQ(starts.size(), before);
    EXPECT_EQ(Text("ReadView/LeftDialogNode/LeftDialog/contentTxt"), "So this is where Ada starts again.");
    EXPECT_EQ(Text("ReadView/LeftDialogNode/LeftDialog/nameTxt"), "Ada");
    ASSERT_TRUE(Tap("ReadView/globalTouch"));
    EXPECT_EQ(starts.size(), before + 1);
    ASSERT_TRUE(Done("10008"));
    ASSERT_TRUE(Tap("ReadView/globalTouch"));
    EXPECT_EQ(Text("ReadView/RightDialogNode/RightDialog/contentTxt"),
              "You must be the new keeper, Ada. I'm Orrin, the harbour master.");
    ASSERT_TRUE(BackHome());

    // The silver match, "12" in the script and 18 once loaded, costs 18 diamonds.
    ASSERT_TRUE(OpenAt(1, LAMP_LINE)) << env->Log().Dump();
    engine = Engine();
    EXPECT_FALSE(engine->globalTouch->Touchable()) << "a choice is left by an option";
    const int diamonds = Player::Inst().DiamondCnt();
    auto* list = gui::TestDriver::Find<gui::GList>("ReadView/CenterDialogNode/CenterDialog/optionList");
    ASSERT_TRUE(list && list->NumChildren() == 2);
    auto* silver = dynamic_cast<gui::GComponent*>(list->GetChildAt(1));
    EXPECT_EQ(silver->GetChild("priceTxt")->Text(), "18");
    EXPECT_EQ(silver->GetChild("contentPriceTxt")->Text(), "Light it with the silver match.");
    engine::RunSeconds(1);
    ASSERT_TRUE(TapObject(silver));
    ASSERT_TRUE(Done("20018")) << env->Log().Dump();
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds - 18);
    EXPECT_EQ(taken, std::vector<std::string>{"0132 paid"});
    ASSERT_TRUE(BackHome());

    // The boat's timed choice, left alone, takes its free option at 3 s.
    ASSERT_TRUE(OpenAt(2, "30010")) << env->Log().Dump();
    const double shownAt = engine::Clock::Get().MonotonicSeconds();
    ASSERT_TRUE(Done("30011")) << env->Log().Dump();
    const double pickedAt = engine::Clock::Get().MonotonicSeconds();
    EXPECT_GE(pickedAt - shownAt, 3.0);
    EXPECT_LT(pickedAt - shownAt, 4.5);
    EXPECT_EQ(taken.back(), "0141 free");
    EXPECT_EQ(Player::Inst().DiamondCnt(), diamonds - 18) << "the automatic pick is free";
    ASSERT_TRUE(Leave());
    ASSERT_TRUE(Done(LAST_LINE));

    // The end page: Replay restarts the story from its first line.
    ASSERT_TRUE(Leave());
    ASSERT_TRUE(PumpUntil([] { return Open("ReadOverView"); })) << env->Log().Dump();
    ASSERT_TRUE(Tap("ReadOverView/replayBtn"));
    ASSERT_TRUE(PumpUntil([] { return Open("AlertMessageView"); }));
    EXPECT_EQ(Text("AlertMessageView/titleTxt"), "Do you want to replay the game?");
    ASSERT_TRUE(Tap("AlertMessageView/confirmBtn"));
    ASSERT_TRUE(PumpUntil([this] { return !starts.empty() && starts.back() == "10001"; }))
        << env->Log().Dump();
    EXPECT_FALSE(Open("ReadOverView"));
    ASSERT_TRUE(Done("10001"));
    ASSERT_TRUE(BackHome());

    // And Home closes the reader and opens the home window by name.
    ASSERT_TRUE(OpenAt(2, LAST_LINE)) << env->Log().Dump();
    ASSERT_TRUE(Leave());
    ASSERT_TRUE(PumpUntil([] { return Open("ReadOverView"); })) << env->Log().Dump();
    ASSERT_TRUE(Tap("ReadOverView/homeBtn"));
    ASSERT_TRUE(PumpUntil([] { return Open("HomeView"); }));
    EXPECT_FALSE(Open("ReadView"));
    EXPECT_FALSE(Open("ReadOverView"));
    EXPECT_EQ(NovelMgr::Inst().GetId(), 0) << "the story's state is cleared";
}

// The first chapter's three look lines in a row, each confirmed the moment its picker shows.
TEST_F(InteractiveBoxesTest, ThreeLookLinesInARowEachShowTheirPickerAndLeadToTheName) {
    StartService();
    LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
    LaunchApp();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    Listen();
    ASSERT_TRUE(OpenAt(0, "10003")) << env->Log().Dump();
    const std::string confirm = "ReadView/RoleSelectDialogNode/RoleSelectDialog/contentNode/confirmBtn";
    for (const char* next : {"10004", "10005", NAME_LINE}) {
        SCOPED_TRACE(next);
        // Tapped every frame: from the moment the picker shows, while it slides in or out.
        ASSERT_TRUE(PumpUntil([&] {
            if (gui::TestDriver::Find(confirm)) gui::TestDriver::Tap(confirm);
            return !starts.empty() && starts.back() == next;
        })) << env->Log().Dump();
    }
    ASSERT_TRUE(Done(NAME_LINE)) << env->Log().Dump();
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetRoleResKey(101, "1110001", "hair")), "bob");
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetRoleResKey(101, "1110001", "cloth")), "casual");
}

}  // namespace
