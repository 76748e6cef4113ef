#include "economy/CheckInMgr.h"

#include "net/NetMgr.h"

void CheckInMgr::FetchDailyCheckinMissions(MissionsCallback successCb, FailCallback failCb) {
    ++fetchCount;
    NetMgr::GetMissionDailyCheckinList(
        [successCb](std::shared_ptr<CheckInData>) {
            // FIXME: the check-in rules decide which missions are valid and active; none yet.
            if (successCb) successCb(std::make_shared<std::vector<CheckinMission>>());
        },
        [failCb](const std::string&) {
            if (failCb) failCb();
        });
}
