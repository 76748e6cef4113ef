/*
 * Fetches the daily list, combines it with the stored flags into a state per day and per
 * milestone, and announces the results on the event bus. An answer first passes CheckAnswer;
 * OnAnswer then sets the check-in's clock, formats the days and rebuilds the milestones. The clock
 * comes first because both later steps read latestFetchServerTime. Waiting callers are called
 * last, so they find both lists finished. CheckContinueCheckInData and GetContinueCheckInReward
 * write the store first and then recompute the milestone states from it.
 */
#include "economy/CheckInMgr.h"

#include <algorithm>
#include <limits>

#include "economy/ContinueCheckInRewardGetView.h"
#include "engine/EventBus.h"
#include "gui/UIPanel.h"
#include "net/NetMgr.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "ui/UIMgr.h"

DateTime CheckInMgr::DateOfMillis(int64_t millis) {
    return Util::ConvertToDateTime(std::to_string(millis));
}

// The product is formed in 64 bits so that doubling cannot wrap: 1,500,000,000 doubled is
// 3,000,000,000, above the 32-bit limit of 2,147,483,647, and gives -1.
int32_t CheckInMgr::RewardCount(int32_t count, bool isDouble) {
    const int64_t value = static_cast<int64_t>(count) * (isDouble ? 2 : 1);
    if (value <= std::numeric_limits<int32_t>::max()) return static_cast<int32_t>(value);
    Util::LogWarning("Check-in: a reward of " + std::to_string(value) +
                     " is past the balance's range; nothing is credited");
    return -1;
}

// Returns the first problem found. Because last starts at 0, the first milestone day must be at
// least 1 and each later one larger than the one before: 3, 7, 7, 14 fails at the second 7.
std::string CheckInMgr::CheckAnswer(const CheckInData& data) {
    if (data.mission.size() != DAYS)
        return "the answer has " + std::to_string(data.mission.size()) + " days, not 7";
    if (data.continuousMission.size() != MILESTONES)
        return "the answer has " + std::to_string(data.continuousMission.size()) + " milestones, not 4";
    int32_t last = 0;
    for (const ContinueCheckinMission& m : data.continuousMission) {
        if (m.day <= last) return "the milestone days do not rise from 1";
        last = m.day;
    }
    return "";
}

void CheckInMgr::FetchDailyCheckinMissions(MissionsCallback successCb, FailCallback failCb) {
    ++fetchCount;
    // The cached list serves while the last answer's date equals the device's date, and successCb
    // then runs before this method returns. An empty list, as ClearData leaves it, forces a
    // request, and so does a debug offset that moves the date away from the device's.
    if (!checkinMissionList->empty() &&
        Util::DateDiff(DateOfMillis(latestFetchServerTime), Util::Now()) == 0) {
        if (successCb) successCb(checkinMissionList);
        return;
    }
    // One list request at a time: a caller while it runs gets its answer. Two answers
    // formatting two lists would let one day be taken from each.
    waiters.push_back({std::move(successCb), std::move(failCb)});
    if (waiters.size() > 1) return;
    NetMgr::GetMissionDailyCheckinList(
        [this](std::shared_ptr<CheckInData> data) {
            const std::string why = data ? CheckAnswer(*data) : "the answer has no data";
            if (!why.empty()) {
                Util::LogError("Daily missions load error " + why);
                return AnswerWaiters(why);
            }
            Util::Log("Daily missions load finish");
            OnAnswer(*data);
            AnswerWaiters(std::nullopt);
        },
        [this](const std::string& message) {
            Util::LogError("Daily missions load error " + message);
            AnswerWaiters(message);
        });
}

void CheckInMgr::AnswerWaiters(const std::optional<std::string>& failure) {
    // Taken first: a callback may ask again, which then starts a new request.
    std::vector<Waiter> answered = std::move(waiters);
    waiters.clear();
    for (Waiter& w : answered) {
        if (failure) {
            if (w.failCb) w.failCb(*failure);
        } else if (w.successCb) {
            w.successCb(checkinMissionList);
        }
    }
}

void CheckInMgr::OnAnswer(const CheckInData& data) {
    serverRealTime = data.unixTime;
    ApplyOffset();
    FormatMissions(data.missionUpdateTime, latestFetchServerTime, data.mission);
    InitContinueCheckInData(data.continuousMission);
}

// Computed from the untouched service time each time, so repeated offset changes do not pile up:
// an offset of 2 is serverRealTime plus 172,800,000 ms, and going back to 0 restores the service's
// own time.
void CheckInMgr::ApplyOffset() {
    latestFetchServerTime = serverRealTime + gm_AddServerTimeOffset * DAY_MILLIS;
}

// Builds a new list and swaps it in at the end, so a holder of the old shared pointer keeps the
// old days. The flags that come with the list are overwritten; they are derived from the stored
// start date and received flags alone. The event goes out before OnAnswer rebuilds the milestones,
// so a listener must not expect new milestone states yet.
void CheckInMgr::FormatMissions(int64_t updateTime, int64_t now, const std::vector<CheckinMission>& list) {
    auto missions = std::make_shared<std::vector<CheckinMission>>(list);
    for (CheckinMission& m : *missions) {
        m.x_isValid = true;
        m.x_isReceived = false;
        m.x_isActive = false;
    }
    const bool changed =
        LocalStorage::GetLongInt(LocalStorageKeys::missionDailyCheckinUpdateTime, 0) != updateTime;
    int64_t start = LocalStorage::GetLongInt(LocalStorageKeys::missionDailyCheckinStartTime, now);
    const DateTime nowDate = DateOfMillis(now);
    int days = Util::DateDiff(DateOfMillis(start), nowDate);
    const bool overWeek = days > 6;
    Util::Log("Daily check-in: start " + DateOfMillis(start).DateText() + ", today " + nowDate.DateText() +
              ", days " + std::to_string(days) + ", stamp changed " + (changed ? "1" : "0") +
              ", over a week " + (overWeek ? "1" : "0"));
    // A new cycle starts when the update stamp differs, when the start lies more than six days
    // back, or when no start is stored, which reads as now. The received flags must go together
    // with the old start, or a day taken in the last cycle would show as taken in this one.
    if (changed || overWeek || start == now) {
        LocalStorage::SetLongInt(LocalStorageKeys::missionDailyCheckinUpdateTime, updateTime);
        LocalStorage::SetLongInt(LocalStorageKeys::missionDailyCheckinStartTime, now);
        for (int32_t day = 1; day <= DAYS; ++day)
            LocalStorage::Remove(LocalStorageKeys::GetMissionDailyCheckinReceivedKey(day));
        start = now;
        days = 0;
    }
    // The remainder keeps the sign: a start after today leaves every day to come.
    const int index = days % DAYS;
    // With a start three days ago index is 3: days 1 to 3 are received or, if not taken, no longer
    // valid; day 4 is active unless already received; days 5 to 7 stay valid but inactive.
    for (int i = 0; i <= index && i < static_cast<int>(missions->size()); ++i) {
        CheckinMission& m = (*missions)[i];
        if (LocalStorage::GetBool(LocalStorageKeys::GetMissionDailyCheckinReceivedKey(i + 1), false)) {
            m.x_isReceived = true;
        } else if (i == index) {
            m.x_isActive = true;
        } else {
            m.x_isValid = false;
        }
    }
    checkinMissionList = missions;
    engine::EventBus::Inst().Send(CheckInInfoUpdateEvent{});
}

int32_t CheckInMgr::ContinueCount() const {
    return LocalStorage::GetInt(LocalStorageKeys::MISSION_DAILY_CHECKIN_CONTINUE_COUNT, 0);
}

void CheckInMgr::InitContinueCheckInData(const std::vector<ContinueCheckinMission>& list) {
    if (list.empty()) return;
    continueCheckinMissionList = list;
    // The cap is the day of the fourth milestone; a shorter list, possible when this is called
    // directly, uses its last entry.
    continueCheckinMaxDay = list.size() >= MILESTONES ? list[MILESTONES - 1].day : list.back().day;
    const DateTime last =
        DateOfMillis(LocalStorage::GetLongInt(LocalStorageKeys::MISSION_DAILY_LAST_CHECKIN_DATE_TIME, 0));
    // A check-in yesterday gives a difference of 1 and keeps the streak; one two days ago gives 2
    // and resets it. A streak that has reached the cap survives any gap, so its unclaimed
    // milestones stay claimable.
    if (Util::DateDiff(last, DateOfMillis(latestFetchServerTime)) > 1 &&
        ContinueCount() < continueCheckinMaxDay) {
        if (ContinueCount() > 0)
            Util::Log("Daily check-in: the streak of " + std::to_string(ContinueCount()) + " is broken");
        ResetContinueCheckInData();
    }
    UpdateContinueCheckInData();
}

void CheckInMgr::ResetContinueCheckInData() {
    LocalStorage::SetInt(LocalStorageKeys::MISSION_DAILY_CHECKIN_CONTINUE_COUNT, 0);
    LocalStorage::Remove(LocalStorageKeys::MISSION_DAILY_LAST_CHECKIN_DATE_TIME);
    for (int32_t i = 0; i < MILESTONES; ++i)
        LocalStorage::Remove(LocalStorageKeys::GetContinueCheckInItemGetTagKey(i));
}

// A stored claim tag wins over the count, so a claimed milestone cannot become claimable again
// until the tags are reset. With a count of 5, an unclaimed milestone at day 3 is CanGet and one
// at day 7 is UnGet.
void CheckInMgr::UpdateContinueCheckInData() {
    const int32_t count = ContinueCount();
    for (size_t i = 0; i < continueCheckinMissionList.size(); ++i) {
        ContinueCheckinMission& m = continueCheckinMissionList[i];
        if (LocalStorage::GetBool(LocalStorageKeys::GetContinueCheckInItemGetTagKey(static_cast<int32_t>(i)),
                                  false))
            m.x_state = RewardGetState::HadGet;
        else if (count >= m.day)
            m.x_state = RewardGetState::CanGet;
        else
            m.x_state = RewardGetState::UnGet;
    }
    engine::EventBus::Inst().Send(ContinueCheckInDataChangeEvent{});
}

int32_t CheckInMgr::CheckContinueCheckInData() {
    int32_t count = ContinueCount();
    const std::string& lastKey = LocalStorageKeys::MISSION_DAILY_LAST_CHECKIN_DATE_TIME;
    // One step per check-in day: a cycle restarted today offers day 1 again, the streak stays.
    const bool steppedToday = !LocalStorage::GetString(lastKey).empty() &&
                              Util::DateDiff(DateOfMillis(LocalStorage::GetLongInt(lastKey, 0)),
                                             DateOfMillis(latestFetchServerTime)) == 0;
    if (!steppedToday) {
        // At the cap the count stays put: 28 of 28 remains 28. It is stored before
        // UpdateContinueCheckInData, which reads it back from the store.
        count = std::min(count + 1, continueCheckinMaxDay);
        LocalStorage::SetInt(LocalStorageKeys::MISSION_DAILY_CHECKIN_CONTINUE_COUNT, count);
    }
    LocalStorage::SetLongInt(lastKey, latestFetchServerTime);
    UpdateContinueCheckInData();
    return count;
}

// Records the claim and credits no currency itself. The tag is stored before the four are checked,
// so the claim that completes the set also triggers the reset; the recompute that follows then
// finds a count of 0 and no tags, and shows every milestone as UnGet.
void CheckInMgr::GetContinueCheckInReward(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(continueCheckinMissionList.size())) return;
    LocalStorage::SetBool(LocalStorageKeys::GetContinueCheckInItemGetTagKey(index), true);
    SensorsService::Track("app_continuouslogin_awards", {{"day", continueCheckinMissionList[index].day}});
    bool all = true;
    for (int32_t i = 0; i < MILESTONES; ++i)
        all = all && LocalStorage::GetBool(LocalStorageKeys::GetContinueCheckInItemGetTagKey(i), false);
    if (all) {
        Util::Log("Daily check-in: all four milestones claimed, a new streak begins");
        ResetContinueCheckInData();
    }
    UpdateContinueCheckInData();
}

void CheckInMgr::OpenContinueCheckInRewardGetView(int32_t index, int32_t diamondCount, int32_t ticketCount) {
    gui::UIPanel* panel = UIMgr::Inst().OpenView(REWARD_VIEW_NAME);
    if (!panel) return;
    if (auto* view = panel->Owner().GetComponent<ContinueCheckInRewardGetView>())
        view->SetView(index, diamondCount, ticketCount);
}

// An empty day list answers false even if milestones are still held from an earlier answer,
// because ClearData empties only the days.
bool CheckInMgr::CheckCanGetReward() const {
    if (checkinMissionList->empty()) return false;
    for (const CheckinMission& m : *checkinMissionList)
        if (m.x_isActive) return true;
    for (const ContinueCheckinMission& m : continueCheckinMissionList)
        if (m.x_state == RewardGetState::CanGet) return true;
    return false;
}

void CheckInMgr::AddServerTimeOffset_GM() {
    ++gm_AddServerTimeOffset;
    ApplyOffset();
}

void CheckInMgr::DecreaseServerTimeOffset_GM() {
    gm_AddServerTimeOffset = std::max<int64_t>(0, gm_AddServerTimeOffset - 1);
    ApplyOffset();
}

void CheckInMgr::ClearServerTimeOffset_GM() {
    gm_AddServerTimeOffset = 0;
    ApplyOffset();
}

// Assigns a new list instead of clearing the shared one, so code still holding the old pointer
// does not lose its entries. The empty list makes the next fetch go to the service.
void CheckInMgr::ClearData() {
    checkinMissionList = std::make_shared<std::vector<CheckinMission>>();
    latestFetchServerTime = 0;
}

void CheckInMgr::OnGameDataChangeEvent(const GameDataChangeEvent&) {
    ClearData();
}

void CheckInMgr::OnGameReEnterEvent(const GameReEnterEvent&) {
    ClearData();
}
