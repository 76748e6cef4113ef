#pragma once
// Membership: one monthly subscription owned by the platform's store. The
// manager asks the native module to prepare, buy, restore and query it, and
// turns the answers into one flag, isVip, never stored: every process start
// learns it again from the store.
//
// Model: isVip changes only through UpdateVipVal and is announced by
// VipDataChangeEvent only when it changes. While membership is known to run
// (answers 0, -3, 1, 2, 3) one hourly query keeps asking; -1, -2 and -4 stop
// it. The waiting indicator of a subscribe or restore closes with its answer,
// or after "economy.wait_timeout" (120 s) with "The store has not answered yet.".
// The subscription reward (120 diamonds, 10 tickets) comes once per device
// data ("already_be_vip_member"); the daily reward of 10 diamonds once per
// local calendar day of the server time. Both wait until the home window or
// the reader is open. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Singleton.h"
#include "gui/TimerCallback.h"
#include "model/BaseMgr.h"

// The state values of the native subscription answer.
class SubscriptionState {
public:
    static constexpr int32_t RESTORE_SUBSCRIPTION_FAIL = -4;
    static constexpr int32_t QUERY_SUBSCRIPTION_FAIL = -3;
    static constexpr int32_t SUBSCRIPTION_FAIL = -2;
    static constexpr int32_t HAVE_NOT_SUBSCRIPTION = -1;
    static constexpr int32_t NEED_QUERY_SUBSCRIPT = 0;
    static constexpr int32_t SUBSCRIBING = 1;
    static constexpr int32_t PURCHASE_SUBSCRIBING = 2;
    static constexpr int32_t RESTORE_SUBSCRIBING = 3;
};

class VipMgr : public engine::Singleton<VipMgr>, public BaseMgr {
public:
    static constexpr float QUERY_INTERVAL_SECONDS = 3600;
    static constexpr int32_t DAILY_REWARD_DIAMONDS = 10;

    bool isVip = false;
    bool isShowLoading = false;

    bool IsVip() const { return isVip; }

    void SubscriptionBuild();
    void Subscribe();
    void RestoreSubscribe();
    void QuerySubscriptionState();
    void ImmediatelyQuery();
    void OnSubscriptionResult(const std::string& info);
    void CheckVipFirstBuyReward();
    void CheckGetVipDailyReward();
    void OpenSubscribeView();
    void CheckQueryTimers();
    void RemoveQueryTimers();
    void CheckCloseLoadingWait();
    void UpdateVipVal(bool value);
    bool HasQueryTimer() const;

    // The state of an answer: a whole number in -4..3, as a number or its text; none otherwise.
    static std::optional<int32_t> ReadState(const std::string& info);

    // Gives the bridge the subscription answers.
    static void FillSlots();

protected:
    void InitData() override;
    void OnGameDataChangeEvent(const GameDataChangeEvent& info) override;

private:
    friend class engine::Singleton<VipMgr>;
    VipMgr();
    ~VipMgr() override;

    void OpenWait();
    void GetVipBuyReward();
    void GetVipDailyReward();
    static bool RewardScreenOpen();
    static int64_t ServerMillis();

    gui::TimerCallback queryTimer;
    gui::TimerCallback waitTimer;
};
