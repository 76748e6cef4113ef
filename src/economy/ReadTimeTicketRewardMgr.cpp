/*
 * Counts seconds with a repeating tick, offers a ticket through the shared reward dialog and
 * credits it when the dialog's callback runs. InitData picks the limits, applies the day check,
 * loads the stored seconds and starts the tick; isInit gates counting, pausing and resuming. A
 * claim passes CheckCanGetReward twice, in GetOnlineTicketReward before the dialog and in
 * TakeReward at the take, since the state can change in between. Widgets learn of changes through
 * ReadTimeTicketRewardDataChangeEvent and re-read the public getters.
 */
#include "economy/ReadTimeTicketRewardMgr.h"

#include <memory>

#include "account/Player.h"
#include "economy/RewardGetBaseView.h"
#include "economy/RewardMgr.h"
#include "economy/TopResFlyAnimMgr.h"
#include "economy/VipMgr.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/Timers.h"
#include "model/AppEvents.h"
#include "model/EconomyEvents.h"
#include "model/TicketRewardEvents.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "ui/UIMgr.h"

namespace {

constexpr const char* GET_TICKET_EVENT = "online_2hours_get_ticket_reward";

}  // namespace

// The limits are statics and outlive an instance, so a new manager sets them back to the
// non-member values until InitData knows the membership.
ReadTimeTicketRewardMgr::ReadTimeTicketRewardMgr()
    : tick(this, "ReadTimeTicketRewardMgr.UpdateTime", [this] { UpdateTime(); }) {
    conditionTime = CONDITION_SECONDS;
    maxTimePerDay = MAX_PER_DAY;
}

ReadTimeTicketRewardMgr::~ReadTimeTicketRewardMgr() {
    StopTimers();
}

// The day check must come before the load: it stores 0 for a new day, and loading earlier would
// bring yesterday's seconds back. isInit is set before the timer starts because UpdateTime ignores
// ticks without it.
void ReadTimeTicketRewardMgr::InitData() {
    StopTimers();
    const bool vip = VipMgr::Inst().isVip;
    conditionTime = vip ? VIP_CONDITION_SECONDS : CONDITION_SECONDS;
    maxTimePerDay = vip ? VIP_MAX_PER_DAY : MAX_PER_DAY;
    CheckNeedReset();
    readTime = LocalStorage::GetLongInt(LocalStorageKeys::TICKET_REWARD_READ_TIME, 0);
    isInit = true;
    StartTimers();
}

void ReadTimeTicketRewardMgr::AddEvent() {
    auto& bus = engine::EventBus::Inst();
    bus.Register<OnAppPauseEvent>(this, [this](const OnAppPauseEvent&) { OnAppPause(); });
    bus.Register<OnAppResumeEvent>(this, [this](const OnAppResumeEvent&) { OnAppResume(); });
    // A membership change moves both limits, so a ticket can become due without a tick: 3990
    // stored seconds are short of 7200 but pass 3600. The event makes the widgets recompute.
    bus.Register<VipDataChangeEvent>(this, [this](const VipDataChangeEvent&) {
        InitData();
        engine::EventBus::Inst().Send(ReadTimeTicketRewardDataChangeEvent{});
    });
}

void ReadTimeTicketRewardMgr::OnGameDataChangeEvent(const GameDataChangeEvent&) {
    ClearData();
    InitData();
}

void ReadTimeTicketRewardMgr::OnGameReEnterEvent(const GameReEnterEvent&) {
    ClearData();
}

// Only memory is cleared; the stored seconds and count remain. With isInit false, a pause cannot
// save the zeroed readTime over them.
void ReadTimeTicketRewardMgr::ClearData() {
    isInit = false;
    StopTimers();
    readTime = 0;
    claimWaiting = false;
}

int32_t ReadTimeTicketRewardMgr::GetCount() const {
    return LocalStorage::GetInt(LocalStorageKeys::TICKET_REWARD_GET_COUNT, 0);
}

bool ReadTimeTicketRewardMgr::CheckCanGetReward() const {
    return GetCount() < GetMaxTimePerDay() && readTime >= GetRewardConditionTime();
}

// Calendar dates are compared, not elapsed hours, so 23:59 to 00:01 counts as a new day. The check
// time is stored even without a reset, and becomes the base of the next comparison.
void ReadTimeTicketRewardMgr::CheckNeedReset() {
    const int64_t stored = LocalStorage::GetLongInt(LocalStorageKeys::TICKET_REWARD_DATA_INIT_TIME, 0);
    const int64_t now = Util::GetTimeStamp(true);
    const DateTime last = Util::ConvertToDateTime(std::to_string(stored));
    const DateTime today = Util::ConvertToDateTime(std::to_string(now));
    if (Util::DateDiff(last, today) > 0) {
        readTime = 0;
        LocalStorage::SetInt(LocalStorageKeys::TICKET_REWARD_GET_COUNT, 0);
        LocalStorage::SetLongInt(LocalStorageKeys::TICKET_REWARD_READ_TIME, 0);
        engine::EventBus::Inst().Send(ReadTimeTicketRewardDataChangeEvent{});
    }
    LocalStorage::SetLongInt(LocalStorageKeys::TICKET_REWARD_DATA_INIT_TIME, now);
}

void ReadTimeTicketRewardMgr::UpdateTime() {
    if (!isInit) return;
    ++readTime;
    // Equality makes the automatic offer a single event at the crossing, and only with HomeView as
    // the sole view. If another view is open in that second, or AddOnlineTime jumps past it (4000
    // + 3540 = 7540 against 7200), the ticket waits for a tap.
    if (readTime == GetRewardConditionTime() && UIMgr::Inst().GetViewCount() == 1 &&
        UIMgr::Inst().CheckViewOpen("HomeView"))
        GetOnlineTicketReward();
    if (readTime % SAVE_EVERY_SECONDS == 0) SaveTimeData();
}

void ReadTimeTicketRewardMgr::SaveTimeData() {
    LocalStorage::SetLongInt(LocalStorageKeys::TICKET_REWARD_READ_TIME, readTime);
}

void ReadTimeTicketRewardMgr::OnAppPause() {
    if (!isInit) return;
    StopTimers();
    SaveTimeData();
}

// Time spent in the background is not added: the tick stopped at the pause and counting goes on
// from the same readTime.
void ReadTimeTicketRewardMgr::OnAppResume() {
    if (isInit) StartTimers();
}

void ReadTimeTicketRewardMgr::StartTimers() {
    if (!gui::Timers::Inst().Exists(tick)) gui::Timers::Inst().Add(1.0f, 0, tick);
}

void ReadTimeTicketRewardMgr::StopTimers() {
    if (gui::Timers::HasInst()) gui::Timers::Inst().Remove(tick);
}

bool ReadTimeTicketRewardMgr::IsTicking() const {
    return gui::Timers::HasInst() && gui::Timers::Inst().Exists(tick);
}

// Nothing is used up here; readTime keeps growing while the dialog waits, and only TakeReward
// resets it. claimWaiting alone does not block a request, as the dialog must also still be open.
void ReadTimeTicketRewardMgr::GetOnlineTicketReward() {
    if (!CheckCanGetReward()) return;
    // One claim waits in the dialog at a time; a dialog closed another way dropped it.
    if (claimWaiting && UIMgr::Inst().CheckViewOpen(RewardGetBaseView::VIEW_NAME)) return;
    claimWaiting = true;
    RewardMgr::Inst().OpenRewardGetBaseView(
        0, TICKETS_PER_CLAIM, [this] { TakeReward(); }, REWARD_INFO);
}

void ReadTimeTicketRewardMgr::TakeReward() {
    claimWaiting = false;
    // The day may have been reset or capped while the dialog waited.
    if (!CheckCanGetReward()) {
        engine::LogInfo("ReadTimeTicketRewardMgr: the free ticket is no longer due");
        return;
    }
    // The claim is used up before the ticket is credited, so a request made from within the credit
    // finds nothing due. Surplus seconds are not carried over: 7500 s with 1 of 2 taken becomes 0
    // s and 2 of 2.
    readTime = 0;
    SaveTimeData();
    LocalStorage::SetInt(LocalStorageKeys::TICKET_REWARD_GET_COUNT, GetCount() + 1);
    SensorsService::Track(GET_TICKET_EVENT);
    SDKMgr::Inst().ShowToast(TAKEN_TOAST);
    Player::Inst().AddTicket(TICKETS_PER_CLAIM, false);
    auto& bus = engine::EventBus::Inst();
    bus.Send(ReadTimeTicketRewardDataChangeEvent{});
    // The fly keeps its callback for a later flight when nothing answered: run the finish once only.
    auto pending = std::make_shared<bool>(true);
    auto finish = [pending] {
        if (!*pending) return;
        *pending = false;
        engine::EventBus::Inst().Send(ReadTimeTicketRewardGetEvent{});
    };
    if (!TopResFlyAnimMgr::Inst().ShowAnimByCount(0, TICKETS_PER_CLAIM, finish)) finish();
}

void ReadTimeTicketRewardMgr::AddOnlineTime() {
    readTime += DEBUG_ADD_SECONDS;
    SaveTimeData();
    engine::EventBus::Inst().Send(ReadTimeTicketRewardDataChangeEvent{});
}

// InitData runs after the keys are zeroed, so it loads 0 seconds, picks the limits again and
// stores the current time as the new check time.
void ReadTimeTicketRewardMgr::Reset() {
    readTime = 0;
    LocalStorage::SetInt(LocalStorageKeys::TICKET_REWARD_GET_COUNT, 0);
    LocalStorage::SetLongInt(LocalStorageKeys::TICKET_REWARD_READ_TIME, 0);
    LocalStorage::SetLongInt(LocalStorageKeys::TICKET_REWARD_DATA_INIT_TIME, 0);
    InitData();
    engine::EventBus::Inst().Send(ReadTimeTicketRewardDataChangeEvent{});
}
