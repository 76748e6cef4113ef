#pragma once
// The free-ticket timer: counts the app's seconds in the foreground and gives
// one ticket per condition reached (7200 s, members 3600 s), at most 2 a local
// day (members 4).
//
// Model: readTime is the counted seconds since the last claim or day reset,
// never capped; it is saved every 30 s and on pause, so up to 29 s are lost
// when the app is killed. The day's count is stored only. The day check
// resets both on the first check of a later local calendar date.
//
// Invariants:
// - A ticket is credited only when CheckCanGetReward holds at the take, so a
//   dialog that waited across a day reset or a cap credits nothing.
// - At most one claim waits in the reward dialog; a second request while it
//   waits is dropped (two queued claims would pay twice).
// - ReadTimeTicketRewardDataChangeEvent follows every take at once;
//   ReadTimeTicketRewardGetEvent follows when the ticket's flight ends, or at
//   once when no widget answered the flight.
// Main thread only.
#include <cstdint>

#include "engine/Singleton.h"
#include "gui/TimerCallback.h"
#include "model/BaseMgr.h"

class ReadTimeTicketRewardMgr : public engine::Singleton<ReadTimeTicketRewardMgr>, public BaseMgr {
public:
    static constexpr int64_t CONDITION_SECONDS = 7200;
    static constexpr int64_t VIP_CONDITION_SECONDS = 3600;
    static constexpr int32_t MAX_PER_DAY = 2;
    static constexpr int32_t VIP_MAX_PER_DAY = 4;
    static constexpr int32_t TICKETS_PER_CLAIM = 1;
    static constexpr int64_t SAVE_EVERY_SECONDS = 30;
    static constexpr int64_t DEBUG_ADD_SECONDS = 3540;
    static constexpr const char* REWARD_INFO = "Free ticket reward";
    static constexpr const char* TAKEN_TOAST = "Get reward success";

    static int64_t GetRewardConditionTime() { return conditionTime; }
    static int32_t GetMaxTimePerDay() { return maxTimePerDay; }

    int64_t readTime = 0;
    bool isInit = false;

    bool CheckCanGetReward() const;
    void GetOnlineTicketReward();
    void CheckNeedReset();
    void UpdateTime();
    void SaveTimeData();
    void StartTimers();
    void StopTimers();
    bool IsTicking() const;
    int32_t GetCount() const;

    // Debug panel.
    void AddOnlineTime();
    void Reset();

    int64_t GetOnlineTime() const { return readTime; }
    void ClearData();

protected:
    void InitData() override;
    void AddEvent() override;
    void OnGameDataChangeEvent(const GameDataChangeEvent& info) override;
    void OnGameReEnterEvent(const GameReEnterEvent& info) override;

private:
    friend class engine::Singleton<ReadTimeTicketRewardMgr>;
    ReadTimeTicketRewardMgr();
    ~ReadTimeTicketRewardMgr() override;

    void OnAppPause();
    void OnAppResume();
    void TakeReward();

    static inline int64_t conditionTime = CONDITION_SECONDS;
    static inline int32_t maxTimePerDay = MAX_PER_DAY;

    bool claimWaiting = false;
    gui::TimerCallback tick;
};
