#pragma once
// Free rewards: every reward that is not bought is shown in the shared dialog
// RewardGetBaseView and credited only when the user takes it; rewards asked
// for while it is open wait in its queue. The manager also hands out the
// reward a push notification left behind, 20 diamonds for a newly created
// account and the one-time gift of the marketing campaign "velkaads".
//
// A push reward is offered once at a time: a check while one waits adds
// nothing, and its take credits the counts stored then and clears both keys,
// in one preferences transaction. A stored count above "reward.push.max"
// (100,000) is refused when it is read (logged, counted as none).
// Main thread only.
#include <functional>
#include <string>

#include "engine/Singleton.h"
#include "model/BaseMgr.h"

struct LoginStateEvent;
struct OnAppResumeEvent;

class RewardMgr : public engine::Singleton<RewardMgr>, public BaseMgr {
public:
    static constexpr int32_t NEW_USER_DIAMONDS = 20;
    static constexpr int32_t CAMPAIGN_DIAMONDS = 15;
    static constexpr int32_t CAMPAIGN_TICKETS = 1;
    static constexpr const char* CAMPAIGN_REFERRER = "velkaads";
    static constexpr int32_t PUSH_COUNT_MAX = 100'000;

    void OpenRewardGetBaseView(int32_t diamond, int32_t ticket, std::function<void()> cb,
                               const std::string& infoStr);
    void CheckPushReward();
    void CheckSpcialChannelReward();
    void GetNewUserLoginReward();
    void OnAppResume(const OnAppResumeEvent& info);
    void OnLoginStateEvent(const LoginStateEvent& info);

protected:
    void AddEvent() override;
    void OnGameReEnterEvent(const GameReEnterEvent& info) override;

private:
    friend class engine::Singleton<RewardMgr>;
    RewardMgr() = default;

    void TakePushReward();
    // A stored push count, 0 when it is above the setting's bound.
    static int32_t PushCount(const std::string& key);

    bool pushRewardWaiting = false;
};
