/*
 * Shows one achievement's record in a cell and can open the reward dialog on a tap. OnConstruct
 * finds the widgets and notes the layout's positions and icon size; SetItem works from those notes
 * whenever the cell is given a record, so it must run after construction. Widgets missing from the
 * layout stay null and are skipped.
 */
#include "economy/AchievementItemCom.h"

#include "economy/AchievementMgr.h"
#include "gui/Controller.h"
#include "gui/GLoader.h"
#include "ui/CommonLoadUtil.h"

void AchievementItemCom::OnConstruct() {
    gui::GButton::OnConstruct();
    loading = GetChild("loading");
    iconLoader = GetChild<gui::GLoader>("iconLoader");
    nameTxt = GetChild("nameTxt");
    progressTxt = GetChild("progressTxt");
    rewardNode = GetChild("rewardNode");
    diamondIcon = GetChild("diamondIcon");
    ticketIcon = GetChild("ticketIcon");
    diamondCountTxt = GetChild("diamondCountTxt");
    ticketCountTxt = GetChild("ticketCountTxt");
    state = GetController("state");
    // Noted before SetItem moves anything. Positions there are computed from these values and not
    // from the current ones, so repeated calls do not add up their shifts.
    if (diamondIcon) diamondX = diamondIcon->X();
    if (ticketIcon) ticketX = ticketIcon->X();
    diamondTxtX = diamondCountTxt ? diamondCountTxt->X() : diamondX;
    ticketTxtX = ticketCountTxt ? ticketCountTxt->X() : ticketX;
    if (iconLoader) iconSize = iconLoader->Size();
    onClick.Add(
        [this] {
            // The flag is read at the tap, so an owner can clear it at any time after
            // construction.
            if (clickOpens) AchievementMgr::Inst().OpenAchievementRewardView(achievementData);
        },
        this);
}

void AchievementItemCom::HandleDispose() {
    onClick.RemoveOwner(this);
    gui::GButton::HandleDispose();
}

void AchievementItemCom::SetItem(const AchievementData& data, const std::shared_ptr<ResLoader>& loader) {
    // Must be compared before the two assignments below overwrite the old record and loader.
    const bool sameIcon = achievementData.iconUrl == data.iconUrl && resLoader == loader;
    achievementData = data;
    resLoader = loader;
    const auto stages = static_cast<int32_t>(data.stage.size());
    if (nameTxt) nameTxt->SetText(data.name);
    if (progressTxt) progressTxt->SetText(std::to_string(data.curStage) + "/" + std::to_string(stages));
    if (state)
        state->SetSelectedPage(data.state == AchievementState::Lock       ? "lock"
                               : data.state == AchievementState::Complete ? "complete"
                                                                          : "normal");
    // curStage is the number of stages claimed and so also the index of the next one: of 3 stages,
    // 2 points at the last, while 3 means none is left and the reward is hidden.
    if (data.curStage >= 0 && data.curStage < stages) {
        const AchievementStage& next = data.stage[data.curStage];
        const bool hasDiamonds = next.diamondCount > 0, hasTickets = next.ticketCount > 0;
        if (diamondIcon) diamondIcon->SetVisible(hasDiamonds);
        if (ticketIcon) ticketIcon->SetVisible(hasTickets);
        if (diamondCountTxt) {
            diamondCountTxt->SetVisible(hasDiamonds);
            diamondCountTxt->SetText("+" + std::to_string(next.diamondCount));
        }
        if (ticketCountTxt) {
            ticketCountTxt->SetVisible(hasTickets);
            ticketCountTxt->SetText("+" + std::to_string(next.ticketCount));
        }
        // A single reward (icon and amount) takes the middle of the two places.
        if (diamondIcon && ticketIcon) {
            const bool both = hasDiamonds && hasTickets;
            // With places at 100 and 200, a lone reward gives a shift of 50, so both icons land on
            // 150 and the hidden one does not show.
            const float shift = both ? 0 : (ticketX - diamondX) / 2;
            diamondIcon->SetX(diamondX + shift);
            ticketIcon->SetX(ticketX - shift);
            if (diamondCountTxt) diamondCountTxt->SetX(diamondTxtX + shift);
            if (ticketCountTxt) ticketCountTxt->SetX(ticketTxtX - shift);
        }
        if (rewardNode) rewardNode->SetVisible(data.state == AchievementState::CanGetReward);
    } else if (rewardNode) {
        rewardNode->SetVisible(false);
    }
    // The load is skipped only when the same picture is already in place; an unchanged address
    // without a texture is requested again.
    if (iconLoader && !(sameIcon && iconLoader->Texture())) {
        // The load can finish after the cell is gone, so the callback checks this weak pointer
        // before it touches a member.
        std::weak_ptr<gui::GObject> self = weak_from_this();
        CommonLoadUtil::LoadAndCacheTexture(data.iconUrl, iconLoader, iconSize, loader, [this, self] {
            if (!self.expired() && loading) loading->SetVisible(false);
        });
    }
}
