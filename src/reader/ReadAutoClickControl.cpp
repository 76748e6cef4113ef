/*
 * Turns pages by timer while auto play is on. Each ReadNextChatRoleAnimEndEvent cancels the
 * pending turn and stores the chat; if isOpen holds, SetAutoClick arms autoTurnTimer, whose
 * callback sends ReadTurnToNextChatEvent. A click takes a detour through responseTimer, so isOpen
 * follows the button only after RESPONSE_SECONDS. Init must run first, because it finds the button
 * and builds both timer callbacks that the other methods pass to gui::Timers.
 */
#include "reader/ReadAutoClickControl.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "account/Player.h"
#include "economy/VipMgr.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GButton.h"
#include "gui/GComponent.h"
#include "gui/Timers.h"
#include "gui/UIPanel.h"
#include "model/ReadEvents.h"
#include "platform/SensorsService.h"
#include "story/ChapterMgr.h"
#include "story/ReadChapterConst.h"
#include "ui/CommonWinMgr.h"

namespace {

constexpr float SECONDS_PER_PIECE = 0.3f;
constexpr float MIN_SECONDS = 1.5f;
constexpr float MAX_SECONDS = 5.5f;
constexpr float NO_TEXT_SECONDS = 1.0f;

}  // namespace

// The timer and bus callbacks capture this, so both registries drop them here too, even if
// OnDestroy did not run.
ReadAutoClickControl::~ReadAutoClickControl() {
    gui::Timers::Inst().RemoveOwner(this);
    engine::EventBus::Inst().UnregisterAll(this);
}

void ReadAutoClickControl::Init() {
    auto* panel = Owner().GetComponent<gui::UIPanel>();
    gui::GComponent* root = panel ? panel->ui() : nullptr;
    autoPlayBtn = root ? root->GetChild<gui::GButton>("autoPlayBtn") : nullptr;
    if (!autoPlayBtn) engine::LogError("ReadAutoClickControl: the reading screen has no button autoPlayBtn");
    autoTurnTimer = gui::TimerCallback(this, "AutoTurnToNextChat", [this] { AutoTurnToNextChat(); });
    responseTimer = gui::TimerCallback(this, "__OnClickAutoPlayBtn", [this] { __OnClickAutoPlayBtn(); });
    // The button is put into the off state before any listener exists, so it agrees with isOpen,
    // which starts false.
    Unselect();
    AddEvent();
}

void ReadAutoClickControl::OnDestroy() {
    RemoveEvent();
    Clear();
}

void ReadAutoClickControl::AddEvent() {
    if (autoPlayBtn) autoPlayBtn->onClick.Add([this] { OnClickAutoPlayBtn(); }, this);
    auto& bus = engine::EventBus::Inst();
    bus.Register<DoBeforeNextChapterStartEvent>(this, [this](const DoBeforeNextChapterStartEvent&) {
        // Only the turn timer is stopped here. A click response still pending reads the button
        // after Unselect, finds it off and leaves isOpen false.
        StopAutoClick();
        isOpen = false;
        Unselect();
    });
    bus.Register<ReadNextChatRoleAnimEndEvent>(this, [this](const ReadNextChatRoleAnimEndEvent& e) {
        StopAutoClick();
        // The chat is kept even while auto play is off, so that switching it on in the middle of a
        // chat can arm the wait for that chat at once.
        chat = e.chat;
        if (isOpen) SetAutoClick();
    });
    bus.Register<ReadClothRoomViewOpenEvent>(this, [this](const ReadClothRoomViewOpenEvent&) {
        if (!isOpen) return;
        Unselect();
        isOpen = false;
        StopAutoClick();
    });
}

void ReadAutoClickControl::RemoveEvent() {
    if (autoPlayBtn) autoPlayBtn->onClick.RemoveOwner(this);
    auto& bus = engine::EventBus::Inst();
    bus.Unregister<DoBeforeNextChapterStartEvent>(this);
    bus.Unregister<ReadNextChatRoleAnimEndEvent>(this);
    bus.Unregister<ReadClothRoomViewOpenEvent>(this);
}

void ReadAutoClickControl::OnClickAutoPlayBtn() {
    if (VipMgr::Inst().isVip) {
        // Removing the pending response first restarts the wait on quick clicks. Two clicks within
        // 0.3 s give one response, which sees the final state of the button.
        gui::Timers::Inst().Remove(responseTimer);
        gui::Timers::Inst().CallLater(RESPONSE_SECONDS, responseTimer);
        nlohmann::ordered_json info = nlohmann::ordered_json::object();
        info["novelId"] = Player::Inst().GetNovelId();
        SensorsService::Track("read_auto_play_btn_click", info);
        return;
    }
    // The click has already flipped the button, so it is set back to off before the offer opens,
    // and both timers are dropped.
    Unselect();
    Clear();
    CommonWinMgr::Inst().OpenAlertMessageView(
        "Auto Play", "You have to be a VIP member to use it!", [] { VipMgr::Inst().OpenSubscribeView(); },
        nullptr, true, "OK");
}

void ReadAutoClickControl::__OnClickAutoPlayBtn() {
    const bool selected = autoPlayBtn && autoPlayBtn->Selected();
    engine::LogInfo(std::string("自动阅读按钮延迟响应  ") + (selected ? "True" : "False"));
    // The state is read when the timer fires, not when the click came.
    isOpen = selected;
    if (isOpen)
        SetAutoClick();
    else
        StopAutoClick();
}

void ReadAutoClickControl::SetAutoClick() {
    // Any earlier wait is cancelled first, which keeps at most one turn pending and starts the new
    // wait from zero. With no chat staged yet nothing is armed; the next animation-end event does
    // it.
    StopAutoClick();
    if (!chat) return;
    if (chat->chatType == ReadChapterConst::CHAT_TYPE_ROLE ||
        chat->chatType == ReadChapterConst::CHAT_TYPE_NAME || ChapterMgr::IsHadOption(chat))
        return;
    gui::Timers::Inst().CallLater(GetDelayClickTime(chat), autoTurnTimer);
}

float ReadAutoClickControl::GetDelayClickTime(const ChapterChatPtr& line) {
    // A line without text leaves the button as it is: showing it off while
    // auto play runs would make the next click turn auto play on, not off.
    if (line->content.empty()) return NO_TEXT_SECONDS;
    const float delay = DelayForText(line->content);
    engine::LogInfo("自动前往下一句time  " + std::to_string(delay));
    return delay;
}

float ReadAutoClickControl::DelayForText(const std::string& content) {
    if (content.empty()) return NO_TEXT_SECONDS;
    // Blanks are counted one by one, so two blanks in a row add two pieces. Three pieces give 0.9
    // s and are raised to 1.5; ten give 3.0 s; nineteen give 5.7 s and are cut to 5.5.
    const auto pieces = 1 + std::count(content.begin(), content.end(), ' ');
    return std::clamp(static_cast<float>(pieces) * SECONDS_PER_PIECE, MIN_SECONDS, MAX_SECONDS);
}

void ReadAutoClickControl::AutoTurnToNextChat() {
    engine::LogInfo("自动前往下一句");
    // Nothing is rearmed here: the loop goes on when the next chat reports the end of its role
    // animation.
    engine::EventBus::Inst().Send(ReadTurnToNextChatEvent{});
}

void ReadAutoClickControl::StopAutoClick() {
    gui::Timers::Inst().Remove(autoTurnTimer);
}

void ReadAutoClickControl::Clear() {
    StopAutoClick();
    gui::Timers::Inst().Remove(responseTimer);
}

void ReadAutoClickControl::Unselect() {
    if (autoPlayBtn) autoPlayBtn->SetSelected(false);
}
