/*
 * Puts the reading screen under test the way the program opens it: view classes are bound to their
 * names, the "Read" package is copied into the test's assets, and a story is entered through
 * NovelMgr. Set-up has to finish before Enter, which starts the story, waits for "ReadView" to
 * open and hands back its ReadMainControl. From then on a test drives the screen with taps, while
 * event bus handlers append each chat's progress to one shared list. Waiting for a chat means
 * watching the end of that list, and tear-down removes the handlers again.
 */
#pragma once
// The interactive reading screen with its authored package, on a small story
// written into the test's data directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "../story/StoryTestSupport.h"
#include "economy/ReadTicketControl.h"
#include "engine/EventBus.h"
#include "gui/GRoot.h"
#include "gui/TestDriver.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPanel.h"
#include "model/ReadEvents.h"
#include "reader/ReadAutoClickControl.h"
#include "reader/ReadClothRoomView.h"
#include "reader/ReadDialogControl.h"
#include "reader/ReadGmControl.h"
#include "reader/ReadMainControl.h"
#include "reader/ReadMaskControl.h"
#include "reader/ReadOptionClickAnim.h"
#include "reader/ReadOverView.h"
#include "reader/ReadPayToastControl.h"
#include "reader/ReadQuitAlertView.h"
#include "reader/ReadStageControls.h"
#include "reader/ReadTimeLimitProgressCom.h"
#include "reader/ReadTipControl.h"
#include "reader/ReadTopUIControl.h"
#include "reader/ReadVibrateControl.h"
#include "reader/RoleStarEffectCom.h"
#include "story/ChapterMgr.h"
#include "story/NovelMgr.h"
#include "support/PumpUntil.h"
#include "ui/UIMgr.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace readertest {

using storytest::Chat;
using storytest::Json;

// The names are the lookup keys, so each must match the string the screen is opened or composed
// with. The three package extensions are tied to item URLs instead and have to be in place before
// those items are created; an item built earlier would lack its class.
inline void RegisterReader() {
    ViewFactory::Register<ReadMainControl>("ReadMainControl");
    ViewFactory::Register<ReadBgControl>("ReadBgControl");
    ViewFactory::Register<ReadDialogControl>("ReadDialogControl");
    ViewFactory::Register<ReadRoleControl>("ReadRoleControl");
    ViewFactory::Register<ReadTicketControl>("ReadTicketControl");
    ViewFactory::Register<ReadMaskControl>("ReadMaskControl");
    ViewFactory::Register<ReadTipControl>("ReadTipControl");
    ViewFactory::Register<ReadGmControl>("ReadGmControl");
    ViewFactory::Register<ReadClothRoomControl>("ReadClothRoomControl");
    ViewFactory::Register<ReadTopUIControl>("ReadTopUIControl");
    ViewFactory::Register<ReadAutoClickControl>("ReadAutoClickControl");
    ViewFactory::Register<ReadPayToastControl>("ReadPayToastControl");
    ViewFactory::Register<ReadTicketRewardControl>("ReadTicketRewardControl");
    ViewFactory::Register<ReadCameraControl>("ReadCameraControl");
    ViewFactory::Register<ReadVibrateControl>("ReadVibrateControl");
    ViewFactory::Register<ReadEffectControl>("ReadEffectControl");
    ViewFactory::Register<ReadOverView>(ReadOverView::VIEW_NAME);
    ViewFactory::Register<ReadQuitAlertView>(ReadQuitAlertView::VIEW_NAME);
    ViewFactory::Register<ReadClothRoomView>(ReadClothRoomView::VIEW_NAME);
    gui::UIObjectFactory::SetPackageItemExtension<ReadOptionClickAnim>(ReadOptionClickAnim::URL);
    gui::UIObjectFactory::SetPackageItemExtension<ReadTimeLimitProgressCom>(ReadTimeLimitProgressCom::URL);
    gui::UIObjectFactory::SetPackageItemExtension<RoleStarEffectCom>(RoleStarEffectCom::URL);
}

class ReaderTest : public uitest::UiTest, public storytest::StoryFixture {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A plain copy would not descend into nested folders, hence the recursive option. It
        // creates only the last directory of the target path and throws if a file is already
        // there, so the target's "ui" folder must exist and hold no earlier copy.
        std::filesystem::copy(engine::AssetsDir() + "/ui/Read", assets.Path() + "/ui/Read",
                              std::filesystem::copy_options::recursive);
        RegisterReader();
        auto& bus = engine::EventBus::Inst();
        bus.Register<ReadNextChatStartEvent>(this, [this](const ReadNextChatStartEvent& e) {
            // A start can be announced with a null chat, which is logged as "start null". The two
            // handlers below read e.chat->id directly and so rely on a chat being set.
            events.push_back("start " + (e.chat ? e.chat->id : std::string("null")));
        });
        bus.Register<ReadNextChatRoleAnimEndEvent>(this, [this](const ReadNextChatRoleAnimEndEvent& e) {
            events.push_back("staged " + e.chat->id);
        });
        bus.Register<ReadNextChatDoneEvent>(
            this, [this](const ReadNextChatDoneEvent& e) { events.push_back("done " + e.chat->id); });
    }
    void TearDown() override {
        // The bus is a singleton that outlives the fixture, and its handlers capture this. Left
        // registered, they would write into a destroyed events list during a later test.
        engine::EventBus::Inst().UnregisterAll(this);
        UiTest::TearDown();
    }
    // Enters the story on its stored position and opens the reading screen.
    ReadMainControl* Enter(const NovelPtr& novel, const std::string& dir) {
        NovelMgr::Inst().EnterRead(novel, dir);
        // The chapter's script is parsed on a worker: wait for it in real time.
        if (!qmtest::PumpUntil([] { return UIMgr::Inst().CheckViewOpen("ReadView"); })) return nullptr;
        env.RunFrames(2);
        return Engine();
    }
    static ReadMainControl* Engine() {
        gui::UIPanel* panel = UIMgr::Inst().GetView("ReadView");
        return panel ? panel->Owner().GetComponent<ReadMainControl>() : nullptr;
    }
    static bool Tap() { return gui::TestDriver::Tap("ReadView/globalTouch"); }
    // Only the newest entry is compared, so wait for the last chat expected: once "start b"
    // follows "done a", waiting for "a" can no longer succeed. An entry already at the end
    // satisfies it too.
    bool WaitDone(const std::string& id) {
        return qmtest::PumpUntil([&] { return !events.empty() && events.back() == "done " + id; });
    }

    std::vector<std::string> events;
};

}  // namespace readertest
