/*
 * Routes free rewards into the shared dialog and credits them from its callbacks.
 * OpenRewardGetBaseView is the common entry: it fills a newly opened dialog or appends to the open
 * one. Push rewards are read from storage twice, once for the amounts shown and again in
 * TakePushReward for the amounts credited. The campaign gift takes another path and is credited at
 * once with a toast. App resume and login events start the push check and the new-account reward.
 */
#include "economy/RewardMgr.h"

#include "account/Player.h"
#include "economy/RewardGetBaseView.h"
#include "economy/TopResFlyAnimMgr.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "gui/UIPanel.h"
#include "model/AccountEvents.h"
#include "model/AppEvents.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsEnums.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

using Json = nlohmann::ordered_json;

namespace {

// Null when the panel did not open or its owner lacks the component, so callers must check the
// result.
RewardGetBaseView* OpenRewardView() {
    gui::UIPanel* panel = UIMgr::Inst().OpenView(RewardGetBaseView::VIEW_NAME);
    return panel ? panel->Owner().GetComponent<RewardGetBaseView>() : nullptr;
}

RewardGetBaseView* OpenedRewardView() {
    if (!UIMgr::Inst().CheckViewOpen(RewardGetBaseView::VIEW_NAME)) return nullptr;
    gui::UIPanel* panel = UIMgr::Inst().GetView(RewardGetBaseView::VIEW_NAME);
    return panel ? panel->Owner().GetComponent<RewardGetBaseView>() : nullptr;
}

}  // namespace

// The bound itself passes: with the default, 100000 is returned and 100001 gives 0. Negative
// counts come back unchanged, which is why callers test for <= 0. A refused count is not removed
// here.
int32_t RewardMgr::PushCount(const std::string& key) {
    const int32_t count = LocalStorage::GetInt(key, 0);
    const int64_t max = engine::Settings::Inst().GetInt("reward.push.max", PUSH_COUNT_MAX);
    if (count > max) {
        engine::LogError("RewardMgr: the push reward's " + key + " of " + std::to_string(count) +
                         " is above " + std::to_string(max) + "; refused");
        return 0;
    }
    return count;
}

void RewardMgr::AddEvent() {
    auto& bus = engine::EventBus::Inst();
    bus.Register<OnAppResumeEvent>(this, [this](const OnAppResumeEvent& e) { OnAppResume(e); });
    bus.Register<LoginStateEvent>(this, [this](const LoginStateEvent& e) { OnLoginStateEvent(e); });
}

// Forgets a waiting offer, so the next check can open one again.
void RewardMgr::OnGameReEnterEvent(const GameReEnterEvent&) {
    pushRewardWaiting = false;
}

// The callback is the only way the reward gets credited. If the dialog cannot be opened, it is
// dropped and nothing is paid.
void RewardMgr::OpenRewardGetBaseView(int32_t diamond, int32_t ticket, std::function<void()> cb,
                                      const std::string& infoStr) {
    if (RewardGetBaseView* open = OpenedRewardView()) {
        open->AddDataToList(diamond, ticket, std::move(cb), infoStr);
        return;
    }
    if (RewardGetBaseView* view = OpenRewardView())
        view->SetInfo(diamond, ticket, std::move(cb), infoStr);
    else
        engine::LogError("RewardMgr: the reward dialog could not be opened");
}

void RewardMgr::CheckPushReward() {
    const int32_t diamonds = PushCount(LocalStorageKeys::PUSH_DIAMOND_CNT);
    const int32_t tickets = PushCount(LocalStorageKeys::PUSH_TICKET_CNT);
    // One positive count is enough for an offer; the other is then shown as stored or as 0.
    if (diamonds <= 0 && tickets <= 0) return;
    // The reward waits while its dialog is open; a dialog closed any other way dropped it.
    if (pushRewardWaiting && OpenedRewardView()) return;
    pushRewardWaiting = true;
    OpenRewardGetBaseView(
        diamonds, tickets, [this] { TakePushReward(); }, "");
}

// Both keys are removed whichever count was valid: with a refused 200000 diamonds and 1 ticket,
// the ticket is credited and the diamond count goes too.
void RewardMgr::TakePushReward() {
    // The counts stored now: a push that came while the dialog showed is taken with it.
    const int32_t diamonds = PushCount(LocalStorageKeys::PUSH_DIAMOND_CNT);
    const int32_t tickets = PushCount(LocalStorageKeys::PUSH_TICKET_CNT);
    pushRewardWaiting = false;
    bool stored = false;
    {
        // The counts go and the credit comes together: a kill in between leaves the reward waiting.
        engine::PreferencesTransaction transaction;
        LocalStorage::Remove(LocalStorageKeys::PUSH_DIAMOND_CNT);
        LocalStorage::Remove(LocalStorageKeys::PUSH_TICKET_CNT);
        Player& player = Player::Inst();
        // A count of 0 or less counts as done without a call. A failed diamond credit skips the
        // tickets, and either failure rolls back the removed keys along with any credit made so
        // far.
        const bool credited = (diamonds <= 0 || player.AddDiamond(diamonds, false)) &&
                              (tickets <= 0 || player.AddTicket(tickets, false));
        if (!credited) engine::Preferences::Inst().RollbackTransaction();
        // The failure path below depends on this result alone, so after a rollback Commit has to
        // report false.
        stored = transaction.Commit();
    }
    if (!stored) {
        engine::LogError("RewardMgr: the push reward could not be credited; it stays for later");
        // Player may already hold diamonds added before the ticket credit failed; reloading brings
        // its balances back in line with storage.
        Player::Inst().ReloadBalances();
        return;
    }
    TopResFlyAnimMgr::Inst().ShowAnimByCount(diamonds, tickets, nullptr);
    SDKMgr::Inst().ShowToast("Get reward success");
    SensorsService::Track(SensorsEnums::PUSH_REWARD_GET,
                          Json{{"ticketCount", tickets}, {"diamondCount", diamonds}});
}

// An open dialog is no obstacle: the reward queues behind those already there, and the 20 diamonds
// are added only by its callback.
void RewardMgr::GetNewUserLoginReward() {
    OpenRewardGetBaseView(
        NEW_USER_DIAMONDS, 0,
        [] {
            Player::Inst().AddDiamond(NEW_USER_DIAMONDS, false);
            TopResFlyAnimMgr::Inst().ShowAnimByCount(NEW_USER_DIAMONDS, 0, nullptr);
            SDKMgr::Inst().ShowToast("Get reward success");
            SensorsService::Track(SensorsEnums::FIRST_LOGIN_DIAMOND_GET);
        },
        "");
}

void RewardMgr::CheckSpcialChannelReward() {
    if (LocalStorage::GetBool(LocalStorageKeys::REWARD_IS_GET_VELKAADS_REWARD, false)) return;
    const std::optional<CommonParams> params = SDKMgr::Inst().GetCommonParams();
    // Without common parameters, or with another referrer, the flag stays unset, so a later call
    // can still grant the gift.
    if (!params || params->referrer != CAMPAIGN_REFERRER) return;
    Player::Inst().AddDiamond(CAMPAIGN_DIAMONDS, false);
    Player::Inst().AddTicket(CAMPAIGN_TICKETS, false);
    SDKMgr::Inst().ShowToast("Hi, Velka fans, nice to meet you! Here are the gifts for you!");
    // Tickets come first here, the reverse of the order used for ShowAnimByCount and
    // OpenRewardGetBaseView.
    CommonWinMgr::Inst().OpenRewardToast(CAMPAIGN_TICKETS, CAMPAIGN_DIAMONDS);
    LocalStorage::SetBool(LocalStorageKeys::REWARD_IS_GET_VELKAADS_REWARD, true);
}

void RewardMgr::OnAppResume(const OnAppResumeEvent&) {
    // The check runs only over the home or reading view; on other screens the stored counts stay
    // for a later resume.
    if (UIMgr::Inst().CheckViewOpen("HomeView") || UIMgr::Inst().CheckViewOpen("ReadView")) CheckPushReward();
}

// loginData can be null, so it is tested before isNewUser is read; only the value 1 brings the
// reward.
void RewardMgr::OnLoginStateEvent(const LoginStateEvent& info) {
    if (info.isLogin && info.loginData && info.loginData->isNewUser == 1) GetNewUserLoginReward();
}
