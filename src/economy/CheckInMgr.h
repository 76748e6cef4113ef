#pragma once
// Daily check-in. For now only the mission fetch that the home window's
// popup chain waits on: the list is asked for, and the answer carries no
// missions until the check-in rules (active day, rewards) are written, so
// the chain ends there.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Singleton.h"
#include "model/BaseMgr.h"
#include "model/records/CheckInData.h"

class CheckInMgr : public engine::Singleton<CheckInMgr>, public BaseMgr {
public:
    using MissionsCallback = std::function<void(std::shared_ptr<std::vector<CheckinMission>>)>;
    using FailCallback = std::function<void()>;

    // Asks the service for the daily missions; exactly one callback runs, later.
    void FetchDailyCheckinMissions(MissionsCallback successCb, FailCallback failCb = nullptr);

    int fetchCount = 0;

private:
    friend class engine::Singleton<CheckInMgr>;
    CheckInMgr() = default;
};
