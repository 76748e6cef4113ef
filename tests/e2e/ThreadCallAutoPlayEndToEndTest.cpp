// The sample story's message thread, phone call and auto play end to end,
// taps by name path as a user's would: a paid option tapped twice (and a
// sibling right after) charges once and sends one choice, in the call as in
// the thread; after subscribing, auto play leaves lines by itself, stops at a
// choice and is off again in the next chapter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "account/Player.h"
#include "economy/RewardGetBaseView.h"
#include "economy/VipMgr.h"
#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "engine/Loop.h"
#include "gui/GButton.h"
#include "gui/GComponent.h"
#include "gui/GList.h"
#include "gui/GRoot.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/HomeData.h"
#include "model/ReadEvents.h"
#include "reader/ReadMainControl.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/NovelMgr.h"
#include "ui/UIMgr.h"

namespace {

// Plays chosen stretches of the sample story through name-path taps and judges them by the balance
// and by reader events. StartAtHome registers the handlers that fill the event lists, and Reached
// and WalkTo read those lists, so it has to run first. OpenAt stores a saved position and opens
// the story through the normal loading, after which a test walks to a line, picks options or lets
// auto play run. The lists grow through a whole test and are cleared where older entries would
// spoil a check.
const std::string PHONE = "ReadView/PhoneDialogNode/PhoneDialog/";
// Both prefixes end in a slash, so a child's name can be appended directly.
const std::string THREAD = "ReadView/MessageDialogNode/MessageDialog/";

class ThreadCallAutoPlayEndToEndTest : public e2e::AppTest {
protected:
    void TearDown() override {
        // The handlers capture this fixture and write to its lists, so they are removed before the
        // app goes down and the fixture is destroyed.
        engine::EventBus::Inst().UnregisterAll(this);
        AppTest::TearDown();
    }
    void StartAtHome() {
        StartService();
        LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
        LaunchApp();
        ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
        auto& bus = engine::EventBus::Inst();
        // An event without a chat is recorded as "null", so it still counts as a start.
        bus.Register<ReadNextChatStartEvent>(this, [this](const ReadNextChatStartEvent& e) {
            starts.push_back(e.chat ? e.chat->id : "null");
        });
        bus.Register<ReadNextChatDoneEvent>(
            this, [this](const ReadNextChatDoneEvent& e) { dones.push_back(e.chat->id); });
        bus.Register<ReadOptionSelectedEvent>(this, [this](const ReadOptionSelectedEvent& e) {
            // Each selection adds one entry, such as "0052 paid", so a choice sent twice shows up
            // as two entries.
            taken.push_back(e.option.key + (e.isFree ? " free" : " paid"));
        });
    }
    static ReadMainControl* Engine() {
        gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView("ReadView") : nullptr;
        return panel ? panel->Owner().GetComponent<ReadMainControl>() : nullptr;
    }
    bool Reached(const std::string& id) const {
        ReadMainControl* engine = Engine();
        // The last finished id alone is not enough, because it stays in `dones` until another line
        // finishes; the engine's current line must be finished too. The empty check has to come
        // before back().
        return engine && engine->currentChatFinished && !dones.empty() && dones.back() == id;
    }
    bool OpenAt(int chapter, const std::string& chatId) {
        // The position is written before the story is opened, so that loading picks it up.
        // Chapters count from zero, so 1 is the second chapter.
        LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(101), chapter);
        LocalStorage::SetString(LocalStorageKeys::GetChatIdKey(101), chatId);
        NovelMgr::Inst().OpenNovelLoading(HomeData::Inst().GetNovelById("101"));
        // True means that the reader exists, not that its line is staged; callers still wait for
        // the line.
        return PumpUntil([] { return Engine() != nullptr; });
    }
    // Taps on through the lines until the one with that id is staged.
    bool WalkTo(const std::string& id) {
        return PumpUntil([&] {
            // Checked before any tap, so the wanted line is not tapped away once it is staged.
            if (Reached(id)) return true;
            if (!Engine() || !Engine()->currentChatFinished || gui::GRoot::Inst().ModalWaiting())
                return false;
            // The call's touch area comes first, then the reader's, then the thread's list. Each
            // is tried only when the tap before it returned false, so one poll makes at most one
            // successful tap.
            if (!gui::TestDriver::Tap(PHONE + "globalTouch") && !gui::TestDriver::Tap("ReadView/globalTouch"))
                gui::TestDriver::Tap(THREAD + "dialogList");
            return false;
        });
    }
    // The shown option item whose text is that, in the list at the path.
    static gui::GComponent* OptionItem(const std::string& list, const std::string& text) {
        auto* options = gui::TestDriver::Find<gui::GList>(list);
        if (!options) return nullptr;
        for (int i = 0; i < options->NumChildren(); ++i) {
            auto* item = dynamic_cast<gui::GComponent*>(options->GetChildAt(i));
            if (!item) continue;
            // An option's text may sit in either field. The visibility check skips a hidden field
            // that happens to hold the same text.
            for (const char* field : {"contentTxt", "contentPriceTxt"}) {
                gui::GObject* txt = item->GetChild(field);
                if (txt && txt->InternalVisible() && txt->Text() == text) return item;
            }
        }
        return nullptr;
    }
    static int Price(gui::GComponent* item) {
        gui::GObject* price = item ? item->GetChild("priceTxt") : nullptr;
        // Gives -1 when the item or its price field is absent, which the callers'
        // greater-than-zero checks reject.
        return price ? std::stoi(price->Text()) : -1;
    }

    std::vector<std::string> starts, dones, taken;
};

TEST_F(ThreadCallAutoPlayEndToEndTest, DoubleTapsOnTheCallsAndTheThreadsPaidOptionsChargeOnce) {
    StartAtHome();
    Player::Inst().DiamondCnt(50);

    // The call: the opening names Mara, her line, then two lines of the leading role with choices.
    ASSERT_TRUE(OpenAt(0, "10014")) << env->Log().Dump();
    ASSERT_TRUE(WalkTo("10016")) << env->Log().Dump();
    engine::RunSeconds(1.2);  // options take taps from 1 s on
    gui::GComponent* greet = OptionItem(PHONE + "optionList", "Just about.");
    ASSERT_TRUE(greet) << gui::TestDriver::DumpTree();
    ASSERT_TRUE(gui::TestDriver::Tap(greet));
    ASSERT_TRUE(WalkTo("10017")) << env->Log().Dump();
    engine::RunSeconds(1.2);
    gui::GComponent* photo = OptionItem(PHONE + "optionList", "Send her a photo of the storm.");
    gui::GComponent* safe = OptionItem(PHONE + "optionList", "Safe and sound.");
    ASSERT_TRUE(photo && safe) << "only this line's two options" << gui::TestDriver::DumpTree();
    auto* callList = gui::TestDriver::Find<gui::GList>(PHONE + "optionList");
    // A third item would mean that choices of the previous line are still listed.
    EXPECT_EQ(callList->NumChildren(), 2);
    const int callPrice = Price(photo);
    // With a price of zero, one charge and two charges would leave the same balance.
    ASSERT_GT(callPrice, 0);
    const int before = Player::Inst().DiamondCnt();
    // Drops the greeting's choice, so the comparison below sees just what these taps caused.
    taken.clear();
    // The three taps follow each other with no frame run between them, and their results are
    // ignored because the later ones may be refused. At a price of 10, a balance of 50 has to end
    // at 40; a second charge would leave 30.
    gui::TestDriver::Tap(photo);
    gui::TestDriver::Tap(photo);
    gui::TestDriver::Tap(safe);
    ASSERT_TRUE(WalkTo("10019")) << env->Log().Dump();
    EXPECT_EQ(Player::Inst().DiamondCnt(), before - callPrice) << "one charge";
    EXPECT_EQ(taken, std::vector<std::string>{"0052 paid"});

    // The thread of the second chapter: its paid reply.
    ReadMainControl* engine = Engine();
    engine->returnBtn->onClick.Call(engine->returnBtn);
    // OpenAt returns as soon as a reader exists, so the old one must be gone first or it would be
    // taken for the new one.
    ASSERT_TRUE(PumpUntil([] { return !UIMgr::Inst().CheckViewOpen("ReadView"); }));
    // Removes the first chapter's ids, so Reached and the count at the end see the second chapter
    // alone.
    dones.clear();
    ASSERT_TRUE(OpenAt(1, "20003")) << env->Log().Dump();
    ASSERT_TRUE(WalkTo("20006")) << env->Log().Dump();
    // In the thread the replies are items of the dialog list itself, whereas the call has a
    // separate option list.
    gui::GComponent* trace = OptionItem(THREAD + "dialogList", "Trace the number.");
    gui::GComponent* ask = OptionItem(THREAD + "dialogList", "Tell me who you are.");
    ASSERT_TRUE(trace && ask) << gui::TestDriver::DumpTree();
    const int threadPrice = Price(trace);
    ASSERT_GT(threadPrice, 0);
    const int beforeThread = Player::Inst().DiamondCnt();
    taken.clear();
    gui::TestDriver::Tap(trace);
    gui::TestDriver::Tap(trace);
    gui::TestDriver::Tap(ask);
    ASSERT_TRUE(WalkTo("20008")) << env->Log().Dump();
    EXPECT_EQ(Player::Inst().DiamondCnt(), beforeThread - threadPrice) << "one charge";
    EXPECT_EQ(taken, std::vector<std::string>{"0112 paid"});
    // Balance and choice events do not show which line followed, so this checks that 20007 never
    // finished.
    EXPECT_EQ(std::count(dones.begin(), dones.end(), "20007"), 0) << "the free reply was not taken";
}

TEST_F(ThreadCallAutoPlayEndToEndTest, AfterSubscribingAutoPlayTurnsLinesStopsAtAChoiceAndIsOffNextChapter) {
    StartAtHome();
    VipMgr::Inst().Subscribe();
    ASSERT_TRUE(PumpUntil([] { return VipMgr::Inst().IsVip(); })) << env->Log().Dump();
    // The reward window may or may not open, so a timeout here is not a failure. If it does open,
    // it is claimed and closed before the story starts.
    if (PumpUntil([] { return UIMgr::Inst().CheckViewOpen("RewardGetBaseView"); }, 5)) {
        engine::RunFrames(30);  // the open animation holds the screen
        ASSERT_TRUE(gui::TestDriver::Tap("RewardGetBaseView/getRewardBtn"));
        ASSERT_TRUE(PumpUntil([] { return !UIMgr::Inst().CheckViewOpen("RewardGetBaseView"); }));
    }

    // Set after the possible reward, so the balance is known; the next chapter is paid for from
    // it.
    Player::Inst().TicketCnt(5);
    // After the hiding place: two lines, then "How will you light the lamp?".
    ASSERT_TRUE(OpenAt(1, "20011")) << env->Log().Dump();
    // Waits with Reached instead of WalkTo, because WalkTo would tap and could leave the line by
    // hand.
    ASSERT_TRUE(PumpUntil([this] { return Reached("20011"); })) << env->Log().Dump();
    ASSERT_TRUE(PumpUntil([] { return !gui::GRoot::Inst().ModalWaiting(); }));
    ASSERT_TRUE(gui::TestDriver::Tap("ReadView/autoPlayBtn"));
    auto* button = gui::TestDriver::Find<gui::GButton>("ReadView/autoPlayBtn");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->Selected());
    // Nothing is tapped during this wait, so auto play alone has to bring the story to the choice.
    ASSERT_TRUE(PumpUntil([this] { return Reached("20016"); }, 60)) << env->Log().Dump();
    EXPECT_EQ(std::count(dones.begin(), dones.end(), "20015"), 1) << "lines left without a tap";
    // A line left during the following 8 seconds would start another one and raise this count.
    const size_t atChoice = starts.size();
    engine::RunSeconds(8);
    EXPECT_EQ(starts.size(), atChoice) << "auto play waits at a choice";
    EXPECT_TRUE(Reached("20016"));

    gui::GComponent* matches =
        OptionItem("ReadView/CenterDialogNode/CenterDialog/optionList", "Light it with the old matches.");
    ASSERT_TRUE(matches) << gui::TestDriver::DumpTree();
    ASSERT_TRUE(gui::TestDriver::Tap(matches));
    // The chapter's last lines go by themselves; a ticket opens the next chapter.
    ASSERT_TRUE(PumpUntil([] { return UIMgr::Inst().CheckViewOpen("TicketChapterConsumeView"); }, 60))
        << env->Log().Dump();
    engine::RunFrames(30);  // the open animation holds the screen
    ASSERT_TRUE(gui::TestDriver::Tap("TicketChapterConsumeView/consumeBtn"));
    ASSERT_TRUE(PumpUntil([this] { return Reached("30001"); }, 60)) << env->Log().Dump();
    // Looked up again, since the button found in the previous chapter may have been replaced.
    button = gui::TestDriver::Find<gui::GButton>("ReadView/autoPlayBtn");
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->Selected()) << "off in the next chapter";
    const size_t inNext = starts.size();
    engine::RunSeconds(8);
    EXPECT_EQ(starts.size(), inNext) << "no line is left by itself in the next chapter";
    // Together with the unchanged count of starts, this shows that the reader still rests on the
    // chapter's first staged line.
    EXPECT_TRUE(Reached("30001"));
}

}  // namespace
