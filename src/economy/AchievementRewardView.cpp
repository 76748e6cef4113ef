/*
 * Presents one achievement and carries out the claim of its next stage. InitView fills the dialog
 * from a copied record, so it may be out of date by the time the button is pressed; OnGetBtnClick
 * therefore looks the achievement up again by id. A claim sends the event that records the stage,
 * credits the wallet, starts the reward animation, reports the claim and closes the dialog, in
 * that order.
 */
#include "economy/AchievementRewardView.h"

#include "account/Player.h"
#include "economy/AchievementItemCom.h"
#include "economy/AchievementMgr.h"
#include "economy/TopResFlyAnimMgr.h"
#include "engine/EventBus.h"
#include "gui/GButton.h"
#include "gui/GProgressBar.h"
#include "platform/DataPointMgr.h"
#include "platform/SensorsService.h"
#include "ui/UIMgr.h"

void AchievementRewardView::Init() {
    BaseDialog::Init();
    titleTxt = Child<gui::GObject>("titleTxt");
    descTxt = Child<gui::GObject>("descTxt");
    closeBtn = Child<gui::GButton>("closeBtn");
    getBtn = Child<gui::GButton>("getBtn");
    progress = Child<gui::GProgressBar>("progress");
    if (progress) progressTxt = progress->GetChild("title");
    achievementItem = Child<AchievementItemCom>("achievementItem");
    // The cell would otherwise open this same dialog again when tapped.
    if (achievementItem) achievementItem->clickOpens = false;
}

void AchievementRewardView::AddEvent() {
    BaseDialog::AddEvent();
    if (getBtn) getBtn->onClick.Add([this] { OnGetBtnClick(); }, this);
    if (closeBtn)
        closeBtn->onClick.Add(
            [this] {
                // The view is closed from the animation's callback, so it stays open while the
                // animation plays.
                ShowCloseAnim([this] { UIMgr::Inst().CloseView(this); });
                SensorsService::Track("achievement_reward_page_close", {{"achievementid", data.id}});
            },
            this);
}

void AchievementRewardView::RemoveEvent() {
    BaseDialog::RemoveEvent();
}

void AchievementRewardView::InitView(const AchievementData& shown) {
    data = shown;
    // Lets a dialog that is filled again accept a new claim.
    claimed = false;
    if (achievementItem) achievementItem->SetItem(data, mResLoader);
    if (titleTxt) titleTxt->SetText(data.name);
    // The stage count is tested besides the state because the other branch indexes the stage list
    // with curStage.
    const bool complete =
        data.state == AchievementState::Complete || data.curStage >= static_cast<int32_t>(data.stage.size());
    if (complete) {
        if (descTxt) descTxt->SetText(COMPLETE_TEXT);
        if (progressTxt) progressTxt->SetVisible(false);
        if (progress) {
            // 1 of 1 gives a full bar whatever the counter says.
            progress->SetMax(1);
            progress->SetValue(1);
        }
    } else {
        const AchievementStage& s = data.stage[std::max(0, data.curStage)];
        if (descTxt) descTxt->SetText(s.content);
        if (progressTxt) progressTxt->SetVisible(true);
        if (progress) {
            // The counter runs on across stages, so it is compared with the stage's whole
            // condition: 7 chapters against a condition of 10 show as 7 of 10.
            progress->SetMax(s.condition);
            progress->SetValue(data.curValue);
        }
    }
    if (getBtn) getBtn->SetEnabled(data.state == AchievementState::CanGetReward);
    SensorsService::Track("achievement_reward_page_show", {{"achievementid", data.id}});
}

void AchievementRewardView::OnGetBtnClick() {
    if (claimed) return;
    // The state now, not the one the dialog was filled with.
    const AchievementData* current = AchievementMgr::Inst().Find(data.id);
    if (!current || current->state != AchievementState::CanGetReward) return;
    const int32_t k = current->curStage;
    if (k < 0 || k >= static_cast<int32_t>(current->stage.size())) return;
    // Set before anything is sent or credited, so a second press while the dialog is closing does
    // nothing.
    claimed = true;
    if (getBtn) getBtn->SetEnabled(false);
    // The stage and id are copied because the manager's handler for the event below raises
    // curStage and sorts the list that current points into. From then on current may show another
    // achievement.
    const AchievementStage s = current->stage[k];
    const int32_t id = current->id;
    engine::EventBus::Inst().Send(ReceiveAchievementDataEvent{current->achType, id});
    // A stage may reward one currency only; the wallet refuses a count of 0.
    if (s.diamondCount > 0) Player::Inst().AddDiamond(s.diamondCount, false);
    if (s.ticketCount > 0) Player::Inst().AddTicket(s.ticketCount, false);
    TopResFlyAnimMgr::Inst().ShowAnimByCount(s.diamondCount, s.ticketCount, nullptr);
    // k is the index from before the claim, so claiming the first stage is reported as level 0.
    const nlohmann::ordered_json props = {{"achievementid", id},
                                          {"achievementlevel", k},
                                          {"ticketCount", s.ticketCount},
                                          {"diamondCount", s.diamondCount}};
    SensorsService::Track("achievement_reward_page_claim", props);
    DataPointMgr::Inst().Track("get_achievement_reward", props);
    ShowCloseAnim([this] { UIMgr::Inst().CloseView(this); });
}
