#pragma once
// Daily check-in: a seven-day list the service defines, one day taken per
// check-in day, and a streak with four milestone rewards. The check-in's
// today is the service time of the last list answer moved by the debug day
// offset, as a local calendar date; the device clock only decides whether the
// cached list is still today's. Every state (cycle stamp and start, the seven
// received flags, streak length, last check-in, the four claim tags) lives in
// the key-value store, so it travels with the cloud save.
//
// An answer is read only with seven days and four milestones of rising
// positive days: anything else is a failed answer and changes nothing, since
// the dialog has seven cells, the cap is the fourth milestone and the bar
// divides by the distance between milestones. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Singleton.h"
#include "model/BaseMgr.h"
#include "model/records/CheckInData.h"

struct DateTime;

// The seven days were formatted, or a day was taken.
struct CheckInInfoUpdateEvent {};
// The milestone states were recomputed.
struct ContinueCheckInDataChangeEvent {};
// A day (1 .. 7) was taken; sent by the check-in dialog.
struct OnCheckInSucEvent {
    int32_t day = 0;
};

class CheckInMgr : public engine::Singleton<CheckInMgr>, public BaseMgr {
public:
    using MissionList = std::shared_ptr<std::vector<CheckinMission>>;
    using MissionsCallback = std::function<void(MissionList)>;
    using FailCallback = std::function<void(const std::string& message)>;

    static constexpr int32_t DAYS = 7;
    static constexpr int32_t MILESTONES = 4;
    static constexpr int64_t DAY_MILLIS = 86'400'000;
    static constexpr int32_t DEFAULT_MAX_DAY = 28;
    static constexpr const char* REWARD_VIEW_NAME = "ContinueCheckInRewardGetView";

    // The formatted days; the check-in dialog changes their flags in place.
    MissionList checkinMissionList = std::make_shared<std::vector<CheckinMission>>();
    std::vector<ContinueCheckinMission> continueCheckinMissionList;
    int32_t continueCheckinMaxDay = DEFAULT_MAX_DAY;
    // The check-in's today and the service time it comes from, in Unix milliseconds.
    int64_t latestFetchServerTime = 0;
    int64_t serverRealTime = 0;
    // Whole days added to the service time by the debug panel, never below 0.
    int64_t gm_AddServerTimeOffset = 0;
    // Calls of FetchDailyCheckinMissions so far (the home window's chain is tested by it).
    int fetchCount = 0;

    // Answers from the cached list while it is the device's today, else asks the
    // service; while a request runs, a further call waits for that request's answer.
    void FetchDailyCheckinMissions(MissionsCallback successCb, FailCallback failCb = nullptr);
    // A day is claimable or a milestone is CanGet.
    bool CheckCanGetReward() const;
    // Today was checked in: the streak grows by one (at most once per check-in day, up to the cap).
    int32_t CheckContinueCheckInData();
    // Marks milestone index (0 .. 3) claimed; after all four a new streak begins.
    void GetContinueCheckInReward(int32_t index);
    void OpenContinueCheckInRewardGetView(int32_t index, int32_t diamondCount, int32_t ticketCount);
    int32_t ContinueCount() const;

    // The debug panel's check-in day: one day on, one day back (not below 0), back to the service's day.
    // Today moves at once; the days are formatted again at the next answer.
    void AddServerTimeOffset_GM();
    void DecreaseServerTimeOffset_GM();
    void ClearServerTimeOffset_GM();
    int64_t ServerTimeOffsetDays() const { return gm_AddServerTimeOffset; }

    // Steps of the answer, public for the dialog and the tests.
    void FormatMissions(int64_t updateTime, int64_t now, const std::vector<CheckinMission>& list);
    void InitContinueCheckInData(const std::vector<ContinueCheckinMission>& list);
    void UpdateContinueCheckInData();
    void ResetContinueCheckInData();
    void ClearData();

    // Why an answer cannot be used; empty when it can.
    static std::string CheckAnswer(const CheckInData& data);
    // The local date-time of Unix milliseconds.
    static DateTime DateOfMillis(int64_t millis);
    // A reward count, doubled when asked, without wrapping: past the 32-bit range it is
    // -1 (logged), a count the takers credit nothing for.
    static int32_t RewardCount(int32_t count, bool isDouble);

protected:
    void OnGameDataChangeEvent(const GameDataChangeEvent& info) override;
    void OnGameReEnterEvent(const GameReEnterEvent& info) override;

private:
    friend class engine::Singleton<CheckInMgr>;
    CheckInMgr() = default;

    void OnAnswer(const CheckInData& data);
    void ApplyOffset();
    // Hands the running request's outcome to everyone who asked (failure: its message).
    void AnswerWaiters(const std::optional<std::string>& failure);

    struct Waiter {
        MissionsCallback successCb;
        FailCallback failCb;
    };
    // Callers of the list request in flight, the first one included; empty when none runs.
    std::vector<Waiter> waiters;
};
