/*
 * Draws one milestone cell and opens its reward view when tapped. InitView copies the mission and
 * sets texts, icons, state page and animation from it; OnClick later decides by that copy, so a
 * changed state takes effect only after InitView runs again.
 */
#include "economy/ContinueCheckInItem.h"

#include "economy/CheckInMgr.h"
#include "economy/DailyCheckInView.h"
#include "gui/Controller.h"
#include "gui/GLoader.h"
#include "gui/Transition.h"
#include "ui/UIMgr.h"

std::string ContinueCheckInItem::IconUrl(const std::string& kind, RewardGetState state) {
    std::string format = state == RewardGetState::CanGet   ? ICON_FORMAT_CAN_GET
                         : state == RewardGetState::HadGet ? ICON_FORMAT_HAD_GET
                                                           : ICON_FORMAT_NORMAL;
    // Each format must contain {0}: if find fails, replace throws std::out_of_range.
    format.replace(format.find("{0}"), 3, kind);
    return format;
}

void ContinueCheckInItem::OnConstruct() {
    rewardIcon = GetChild<gui::GLoader>("rewardIcon");
    giftIcon = GetChild<gui::GLoader>("giftIcon");
    getTag = GetChild("getTag");
    countTxt = GetChild("countTxt");
    dayTxt = GetChild("dayTxt");
    state = GetController("state");
    canGetAnim = GetTransition("canGetAnim");
    onClick.Add([this] { OnClick(); }, this);
}

void ContinueCheckInItem::HandleDispose() {
    if (canGetAnim) canGetAnim->Stop(false, false);
    onClick.RemoveOwner(this);
    gui::GComponent::HandleDispose();
}

void ContinueCheckInItem::InitView(int32_t i, const ContinueCheckinMission& data) {
    index = i;
    missionData = data;
    // The fourth cell, index 3, shows only the gift icon; count, reward icon and claimed tag stay
    // hidden there.
    const bool last = index == CheckInMgr::MILESTONES - 1;
    if (dayTxt) dayTxt->SetText("Day " + std::to_string(data.day));
    if (getTag) getTag->SetVisible(!last && data.x_state == RewardGetState::HadGet);
    if (countTxt) {
        // Diamonds take precedence: 10 diamonds and 5 tickets show "+10" with the diamond icon,
        // and tickets appear only when the diamond count is not positive.
        countTxt->SetText("+" + std::to_string(data.diamondCount > 0 ? data.diamondCount : data.ticketCount));
        countTxt->SetVisible(!last);
    }
    if (rewardIcon) {
        rewardIcon->SetVisible(!last);
        if (!last) rewardIcon->SetUrl(IconUrl(data.diamondCount > 0 ? "diamond" : "ticket", data.x_state));
    }
    if (giftIcon) {
        giftIcon->SetVisible(last);
        if (last) giftIcon->SetUrl(IconUrl("gift", data.x_state));
    }
    if (state)
        state->SetSelectedPage(data.x_state == RewardGetState::CanGet   ? "canGet"
                               : data.x_state == RewardGetState::HadGet ? "hadGet"
                                                                        : "unGet");
    if (canGetAnim) {
        if (data.x_state == RewardGetState::CanGet) {
            // The Playing test lets a redraw pass without restarting an animation already under
            // way.
            if (!canGetAnim->Playing()) canGetAnim->Play(nullptr, -1);
        } else {
            canGetAnim->Stop(true, false);
        }
    }
}

void ContinueCheckInItem::OnClick() {
    if (missionData.x_state != RewardGetState::CanGet) return;
    // The check-in dialog is closed before the reward view opens; the index goes along so that
    // view knows which milestone it is for.
    UIMgr::Inst().CloseView(DailyCheckInView::VIEW_NAME);
    CheckInMgr::Inst().OpenContinueCheckInRewardGetView(index, missionData.diamondCount,
                                                        missionData.ticketCount);
}
