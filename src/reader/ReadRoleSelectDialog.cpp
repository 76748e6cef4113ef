/*
 * Runs the look picker: a paged list of figures, each wearing one option of the line's choice,
 * with a button to confirm, buy or watch a video. InitChat loads the options into scrOps and opens
 * page 0; scrolling ends in OnPageChange, which sets pageNowIndex and the button that fits.
 * OnClickConfirmBtn acts on that page, stores the look and sends ReadRoleSelectEvent. Exit slides
 * the box off and FinishExit clears the line's state. lineSerial and alive let callbacks that come
 * late see that their line or the dialog is gone.
 */
#include "reader/ReadRoleSelectDialog.h"

#include <nlohmann/json.hpp>

#include "account/Player.h"
#include "economy/PurchaseMgr.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/GList.h"
#include "gui/GTween.h"
#include "gui/Relations.h"
#include "gui/ScrollPane.h"
#include "model/EconomyEvents.h"
#include "model/ReadEvents.h"
#include "platform/AdLog.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsService.h"
#include "reader/ReadLookPanel.h"
#include "reader/RoleStarEffectCom.h"
#include "reader/RoleSubComponent.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChapterMgr.h"
#include "story/NovelMgr.h"

namespace {

// Compares pointers, so at most one button of the group is left visible.
void ShowOnly(gui::GObject* shown, std::initializer_list<gui::GObject*> all) {
    for (gui::GObject* button : all)
        if (button) button->SetVisible(button == shown);
}

// The third "_"-separated field of a body name: its skin style.
std::string SkinOfBody(const std::string& goodsId) {
    // For "a_b_3_x" the separators stand at 1, 3 and 5, so substr(4, 1) gives "3". "a_b" has no
    // third field and "a_b_" an empty one; both give "1".
    size_t first = goodsId.find('_');
    size_t second = first == std::string::npos ? first : goodsId.find('_', first + 1);
    if (second == std::string::npos) return "1";
    size_t end = goodsId.find('_', second + 1);
    std::string skin = goodsId.substr(second + 1, end == std::string::npos ? end : end - second - 1);
    return skin.empty() ? "1" : skin;
}

}  // namespace

ReadRoleSelectDialog::ReadRoleSelectDialog(gui::UIPanel* panel) : ReadBaseDialog(panel) {}

// Callbacks and bus handlers capture this, so they are cut off before the members go.
ReadRoleSelectDialog::~ReadRoleSelectDialog() {
    *alive = false;
    engine::EventBus::Inst().UnregisterAll(this);
}

engine::Routine ReadRoleSelectDialog::Init() {
    if (isInit) co_return;
    dialogName = "RoleSelectDialog";
    co_await CreateDialog();
}

void ReadRoleSelectDialog::InitDialogeNode() {
    if (!dialogUI) return;
    roleList = dialogUI->GetChild<gui::GList>("roleList");
    dotList = dialogUI->GetChild<gui::GList>("dotList");
    leftBtn = dialogUI->GetChild("leftBtn");
    rightBtn = dialogUI->GetChild("rightBtn");
    upBtn = dialogUI->GetChild("upBtn");
    contentNode = dialogUI->GetChild("contentNode");
    // The text and buttons may sit inside contentNode or directly on the dialog; the lookup falls
    // back to the dialog when contentNode is missing or no component.
    auto* panelCom = dynamic_cast<gui::GComponent*>(contentNode);
    gui::GComponent* within = panelCom ? panelCom : dialogUI;
    contentTxt = within->GetChild("contentTxt");
    confirmBtn = within->GetChild("confirmBtn");
    buyBtn = within->GetChild("buyBtn");
    videoBtn = within->GetChild("videoBtn");
    downBtn = within->GetChild("downBtn");
    roleStarEffectCom = dynamic_cast<RoleStarEffectCom*>(dialogUI->GetChild("effectStar"));
    if (!roleList || !contentTxt || !confirmBtn || !buyBtn || !videoBtn)
        engine::LogError("ReadRoleSelectDialog: \"RoleSelectDialog\" lacks roleList, contentTxt or a button");
    // The panel's rest height is read before any slide can move it; OnClickUpBtn and ResetDialog
    // bring it back here.
    if (contentNode) contentNodeY = contentNode->Y();
    if (roleList) {
        roleList->SetVirtualAndLoop();
        roleList->itemRenderer = [this](int index, gui::GObject* cell) { SetRoleListItem(index, cell); };
        if (gui::ScrollPane* pane = roleList->GetScrollPane()) {
            pane->SetDecelerationRate(0.5f);
            pane->SetPageMode(true);
            pane->SetPageSnapThreshold(true, 0.005f);
        }
    }
    AddEvent();
}

void ReadRoleSelectDialog::AdapativeDialogeNode() {
    if (!dialogUI || !parent) return;
    // Cancels the parent's offset: a parent at y 60 puts the dialog at -60, and restY keeps that
    // value as the base for both slides.
    dialogUI->SetXY(-parent->X(), -parent->Y());
    restY = dialogUI->Y();
}

void ReadRoleSelectDialog::AddEvent() {
    // The three buttons share one handler because the page's price and unlock state, not the
    // button tapped, decide what happens.
    for (gui::GObject* button : {confirmBtn, buyBtn, videoBtn})
        if (button) button->onClick.Add([this] { OnClickConfirmBtn(); }, this);
    if (leftBtn) leftBtn->onClick.Add([this] { OnClickLeftBtn(); }, this);
    if (rightBtn) rightBtn->onClick.Add([this] { OnClickRightBtn(); }, this);
    if (downBtn) downBtn->onClick.Add([this] { OnClickDownBtn(); }, this);
    if (upBtn) upBtn->onClick.Add([this] { OnClickUpBtn(); }, this);
    if (roleList && roleList->GetScrollPane())
        roleList->GetScrollPane()->onScrollEnd.Add([this] { OnScrollEnd(); }, this);
    engine::EventBus::Inst().Register<VipDataChangeEvent>(
        this, [this](const VipDataChangeEvent&) { OnVipDataChange(); });
}

void ReadRoleSelectDialog::RemoveEvent() {
    for (gui::GObject* button : {confirmBtn, buyBtn, videoBtn, leftBtn, rightBtn, downBtn, upBtn})
        if (button) button->onClick.RemoveOwner(this);
    if (roleList && roleList->GetScrollPane()) roleList->GetScrollPane()->onScrollEnd.RemoveOwner(this);
    engine::EventBus::Inst().Unregister<VipDataChangeEvent>(this);
}

float ReadRoleSelectDialog::InitChat(const ChapterChatPtr& shown) {
    // Entered again while the last line's exit still slides: that exit ends here.
    if (exiting) FinishExit();
    ReadBaseDialog::InitChat(shown);
    // A new number per line makes exit slides and video callbacks started for an earlier line
    // recognisable as stale.
    ++lineSerial;
    confirmed = false;
    roleId = chat->roleId;
    novelId = NovelMgr::Inst().GetId();
    if (chat->selectId == 0) {
        engine::LogWarning("ReadRoleSelectDialog: look line " + chat->id + " has no choice");
        ShowNothing();
        return OPEN_SECONDS;
    }
    role = RoleMgr::Inst().GetRoleConfigById(roleId);
    scrOps = ChapterMgr::Inst().GetOptionsBySelectId(std::to_string(chat->selectId));
    if (!scrOps || scrOps->empty()) {
        engine::LogWarning("ReadRoleSelectDialog: look line " + chat->id + " names choice " +
                           std::to_string(chat->selectId) + ", which has no looks");
        // An empty scrOps is what CanGoOn reads as nothing to pick, so the reader is not held at
        // this line.
        scrOps.reset();
        ShowNothing();
        return OPEN_SECONDS;
    }
    const int count = static_cast<int>(scrOps->size());
    if (roleList) roleList->SetNumItems(count);
    if (dotList) {
        dotList->RemoveChildrenToPool();
        for (int i = 0; i < count; ++i) dotList->AddItemFromPool();
        // The dots stay centred under the figure whatever their number.
        const float centre = dotList->X() + dotList->Width() / 2;
        // With x 100 and width 80 the centre is 140; if the fitted width is 40, x becomes 120 and
        // the centre holds.
        dotList->ResizeToFit();
        dotList->SetX(centre - dotList->Width() / 2);
    }
    // Without -1, a last line that ended on page 0 would make OnPageChange(0, false) return early
    // and leave the old text and button.
    pageNowIndex = -1;
    if (roleList) roleList->ScrollToView(0, false, true);
    OnPageChange(0, false);
    if (roleStarEffectCom) roleStarEffectCom->PrePlay();
    DoEnterAnimation();
    return OPEN_SECONDS;
}

// Gives body, cloth, hair and face names in the order SetRoleListItem hands them to InitRole. An
// index out of range or a missing role gives four empty names.
std::vector<std::string> ReadRoleSelectDialog::PreviewNames(int index) const {
    if (!scrOps || index < 0 || index >= static_cast<int>(scrOps->size()) || !role) return {"", "", "", ""};
    const ChapterSelect& look = (*scrOps)[index];
    const RoleMgr& roles = RoleMgr::Inst();
    std::string body, cloth, hair, skin = "1";
    if (look.goodsType == "body") {
        // Another body brings its own skin, so cloth and hair must carry the same suffix: body
        // "a_b_3" with default cloth "c1" gives "c1_3" and face "neutral_3". The role's default
        // cloth and hair are used here, not stored ones.
        skin = SkinOfBody(look.goodsId);
        body = look.goodsId;
        cloth = role->cloth + "_" + skin;
        hair = role->hair + "_" + skin;
    } else if (look.goodsType == "hair" || look.goodsType == "cloth") {
        // For hair or cloth the role keeps its present body and skin, and the part not on offer
        // comes from storage. Hair "h2" on skin "3" becomes "h2_3".
        skin = roles.GetRoleSkinStyle(roleId, *role);
        body = roles.GetBodyResName(roleId, *role);
        if (look.goodsType == "hair") {
            cloth = GetRoleResName("cloth", role->cloth) + "_" + skin;
            hair = look.goodsId + "_" + skin;
        } else {
            cloth = look.goodsId + "_" + skin;
            hair = GetRoleResName("hair", role->hair) + "_" + skin;
        }
    } else {
        return {"", "", "", "neutral_1"};
    }
    return {body, cloth, hair, "neutral_" + skin};
}

void ReadRoleSelectDialog::SetRoleListItem(int index, gui::GObject* cell) {
    auto* com = dynamic_cast<gui::GComponent*>(cell);
    if (!com || !scrOps) return;
    // One preview per cell: a new draw drops the late loads of its earlier look.
    auto& preview = previews[cell];
    if (!preview) preview = std::make_unique<RoleSubComponent>(com);
    const std::vector<std::string> names = PreviewNames(index);
    preview->InitRole(roleId, names[0], names[1], names[2], names[3]);
}

RoleSubComponent* ReadRoleSelectDialog::PreviewOf(gui::GObject* cell) const {
    auto found = previews.find(cell);
    return found == previews.end() ? nullptr : found->second.get();
}

// Reads the key StoreLook writes, so a preview shows parts picked on earlier lines; an empty entry
// falls back to the role's default.
std::string ReadRoleSelectDialog::GetRoleResName(const std::string& resKey,
                                                 const std::string& defValue) const {
    std::string stored = LocalStorage::GetString(LocalStorageKeys::GetRoleResKey(novelId, roleId, resKey));
    return stored.empty() ? defValue : stored;
}

// insist redraws the page already shown, needed when its price or unlock state changed without a
// scroll.
void ReadRoleSelectDialog::OnPageChange(int page, bool insist) {
    if (!scrOps || page < 0 || page >= static_cast<int>(scrOps->size())) return;
    if (page == pageNowIndex && !insist) return;
    pageNowIndex = page;
    if (dotList)
        for (int i = 0; i < dotList->NumChildren(); ++i) {
            auto* dot = dynamic_cast<gui::GComponent*>(dotList->GetChildAt(i));
            if (!dot) continue;
            if (gui::GObject* on = dot->GetChild("select")) on->SetVisible(i == page);
            if (gui::GObject* off = dot->GetChild("unSelect")) off->SetVisible(i != page);
        }
    const ChapterSelect& look = (*scrOps)[page];
    if (contentTxt)
        contentTxt->SetText("Choice " + std::to_string(page + 1) + "/" + std::to_string(scrOps->size()) +
                            "\n" + look.content);
    bool balance = false;
    Player& player = Player::Inst();
    // The video test must come first: "0" also counts as a price of zero or less, so the next
    // branch would offer it for free. Once the video is recorded, the same look falls through to
    // the confirm button.
    if (look.price == "0" && !player.IsConsumedAd(novelId, look.key)) {
        ShowOnly(videoBtn, {confirmBtn, buyBtn, videoBtn});
        AdLog::ShowAdIcon(AdSC::CLOTH, "");
    } else if (ChapterMgr::GetOptionPrice(look.price) <= 0 || player.IsConsumedDiamond(novelId, look.key)) {
        ShowOnly(confirmBtn, {confirmBtn, buyBtn, videoBtn});
    } else {
        ShowOnly(buyBtn, {confirmBtn, buyBtn, videoBtn});
        if (auto* buy = dynamic_cast<gui::GComponent*>(buyBtn))
            if (gui::GObject* price = buy->GetChild("priceTxt"))
                price->SetText(std::to_string(ChapterMgr::GetOptionPrice(look.price)));
        balance = true;
    }
    // The balance is shown just for a page with something left to buy, so each page change sends
    // the state anew.
    ReadSetDiamondInfoTokenStateEvent state;
    state.isShow = balance;
    engine::EventBus::Inst().Send(state);
    // Depends on the price alone: a look already bought keeps its stars.
    if (roleStarEffectCom) roleStarEffectCom->SetVisible(ChapterMgr::GetOptionPrice(look.price) > 0);
}

// The goods type is part of the key, so picking hair leaves the stored cloth and body as they
// were.
void ReadRoleSelectDialog::StoreLook(const ChapterSelect& look) {
    LocalStorage::SetString(LocalStorageKeys::GetRoleResKey(novelId, roleId, look.goodsType), look.goodsId);
}

// Takes the look on the current page. An unwatched "0" look starts a video and returns; otherwise
// any charge comes first, then the look is stored, and the event goes out last.
void ReadRoleSelectDialog::OnClickConfirmBtn() {
    if (confirmed || !scrOps || pageNowIndex < 0 || pageNowIndex >= static_cast<int>(scrOps->size())) return;
    // A copy, so it stays valid even if scrOps is reset before this method ends.
    const ChapterSelect look = (*scrOps)[pageNowIndex];
    Player& player = Player::Inst();
    if (look.price == "0" && !player.IsConsumedAd(novelId, look.key)) {
        // Story, line number and key are fixed at the tap, because the video ends later, when the
        // members may belong to another line.
        const int story = novelId;
        const int serial = lineSerial;
        std::weak_ptr<bool> token = alive;
        SDKMgr::Inst().TryPlayAdVideo(
            [this, token, story, serial, key = look.key](bool earned) {
                if (!earned) return;
                // The video was watched: the unlock stands even when the picker moved on.
                Player::Inst().ConsumeByWatchAD(story, key);
                // The alive test stands first because the tests after it read members. The key
                // test also drops the refresh when the player has scrolled to another look.
                auto live = token.lock();
                if (!live || !*live || serial != lineSerial || !scrOps || pageNowIndex < 0 ||
                    pageNowIndex >= static_cast<int>(scrOps->size()) || (*scrOps)[pageNowIndex].key != key)
                    return;
                SDKMgr::Inst().ShowToast("Congratulations!");
                // The page has not changed, so insist is needed to swap the video button for
                // confirm. The look itself is taken by a further tap.
                OnPageChange(pageNowIndex, true);
            },
            AdSC::CLOTH, AdType::Reader);
        return;
    }
    const int price = ChapterMgr::GetOptionPrice(look.price);
    // Nothing to charge (no price, "0" unlocked by a video, or no number): never asked of the wallet.
    const bool owned = price <= 0 || player.IsConsumedDiamond(novelId, look.key);
    if (!owned) {
        // A refused charge leads to the purchase screen with confirmed still false, so the player
        // can tap again afterwards.
        if (!player.ConsumeDiamond(novelId, look.key, price)) {
            PurchaseMgr::Inst().TryGoToPurchase(PURCHASE_SC, true);
            return;
        }
        nlohmann::ordered_json info = nlohmann::ordered_json::object();
        info["sc"] = PURCHASE_SC;
        info["goods_id"] = look.goodsId;
        info["count"] = price;
        SensorsService::TrackWithNovelInfo("diamonds_buy_purchased", info);
    }
    // Set after the charge went through and cleared by the next InitChat, so repeated taps on this
    // line neither charge nor send twice.
    confirmed = true;
    StoreLook(look);
    if (!owned) {
        // A running total across purchases: 120 spent before and a price of 30 store and report
        // 150, while the purchase event above reports just the 30.
        const int total = LocalStorage::GetInt(LocalStorageKeys::DIAMONDS_TOTAL_SPEND, 0) + price;
        LocalStorage::SetInt(LocalStorageKeys::DIAMONDS_TOTAL_SPEND, total);
        nlohmann::ordered_json spend = nlohmann::ordered_json::object();
        spend["count"] = total;
        spend["novel_version"] = NovelMgr::Inst().GetBookVersion();
        SensorsService::Track("diamonds_total_spend", spend);
    }
    nlohmann::ordered_json picked = nlohmann::ordered_json::object();
    picked["goods_id"] = look.goodsId;
    picked["count"] = price;
    SensorsService::TrackWithNovelInfo("reading_select_character", picked);
    // Sent after StoreLook, so a handler that reads the role's stored parts finds the new one.
    engine::EventBus::Inst().Send(ReadRoleSelectEvent{look});
}

// The arrows just scroll by one page; text, dots and button follow when the scroll ends.
void ReadRoleSelectDialog::OnClickLeftBtn() {
    if (roleList && roleList->GetScrollPane()) roleList->GetScrollPane()->ScrollLeft(1, true);
}

void ReadRoleSelectDialog::OnClickRightBtn() {
    if (roleList && roleList->GetScrollPane()) roleList->GetScrollPane()->ScrollRight(1, true);
}

// Without insist, a scroll that settles back on the same page redraws nothing.
void ReadRoleSelectDialog::OnScrollEnd() {
    if (!roleList || !scrOps || roleList->NumItems() <= 0) return;
    OnPageChange(lookpanel::PageInView(*roleList), false);
}

void ReadRoleSelectDialog::OnClickDownBtn() {
    lookpanel::SlideAway(PanelParts());
}

void ReadRoleSelectDialog::OnClickUpBtn() {
    lookpanel::SlideBack(PanelParts(), contentNodeY);
}

lookpanel::Parts ReadRoleSelectDialog::PanelParts() const {
    return {downBtn, upBtn, contentNode, leftBtn, rightBtn};
}

// Membership can change what a look costs, so the page is drawn again. Between lines scrOps is
// empty and the event is ignored.
void ReadRoleSelectDialog::OnVipDataChange() {
    if (chat && scrOps && pageNowIndex >= 0) OnPageChange(pageNowIndex, true);
}

void ReadRoleSelectDialog::DoEnterAnimation() {
    if (!dialogUI) return;
    // An old slide left running would go on writing y against the new one.
    gui::GTween::Kill(dialogUI);
    // From its rest place, wherever a cut-off slide left it.
    dialogUI->SetY(restY + SLIDE);
    dialogUI->TweenMoveY(restY, OPEN_SECONDS)->SetEase(gui::EaseType::SineOut);
}

void ReadRoleSelectDialog::ShowNothing() {
    // Nothing to pick: the line goes on like one without a box.
    if (dialogUI) dialogUI->SetVisible(false);
    engine::EventBus::Inst().Send(ReadSetDiamondInfoTokenStateEvent{});
}

// While looks are on offer this stays false, so the line waits for a pick.
bool ReadRoleSelectDialog::CanGoOn() {
    return chat && !scrOps;
}

void ReadRoleSelectDialog::Exit() {
    DoExitAnim();
}

// Slides the box down by SLIDE from its rest place and leaves the cleanup to FinishExit, so the
// looks stay drawn until the slide ends.
void ReadRoleSelectDialog::DoExitAnim() {
    if (!dialogUI) return;
    gui::GTween::Kill(dialogUI, true);
    if (!dialogUI->Visible()) {
        // A line without looks showed nothing: nothing slides away.
        FinishExit();
        return;
    }
    // Tells InitChat that a slide is under way, so a new line arriving early finishes it on the
    // spot.
    exiting = true;
    const int serial = lineSerial;
    dialogUI->TweenMoveY(restY + SLIDE, OPEN_SECONDS)
        ->SetEase(gui::EaseType::SineOut)
        ->OnComplete([this, serial] {
            // The box was entered again meanwhile: the new line is not this exit's.
            if (serial != lineSerial) return;
            FinishExit();
        });
}

// Ends an exit, whether its slide ran out, was cut short or was not needed. The box is hidden
// before y goes back to restY, so it does not flash up in place.
void ReadRoleSelectDialog::FinishExit() {
    exiting = false;
    if (dialogUI) {
        gui::GTween::Kill(dialogUI);
        dialogUI->SetVisible(false);
        dialogUI->SetY(restY);
    }
    Recycle();
    ResetDialog();
}

void ReadRoleSelectDialog::Recycle() {
    // Each preview is recycled before the map frees it; the next line builds new ones as its cells
    // are drawn.
    for (auto& [cell, preview] : previews) preview->Recycle();
    previews.clear();
    if (dotList) dotList->RemoveChildrenToPool();
    if (roleStarEffectCom) roleStarEffectCom->Stop();
    engine::EventBus::Inst().Send(ReadSetDiamondInfoTokenStateEvent{});
    role.reset();
    // With scrOps empty and the page at -1, a late scroll end, tap or membership event finds
    // nothing to act on.
    scrOps.reset();
    pageNowIndex = -1;
}

// Undoes what OnClickDownBtn may have left, so the next line opens with the panel up. Tweens are
// killed before values are set, or a running one would overwrite them.
void ReadRoleSelectDialog::ResetDialog() {
    if (downBtn) {
        downBtn->SetVisible(true);
        downBtn->SetTouchable(true);
    }
    if (upBtn) {
        upBtn->SetVisible(false);
        upBtn->SetTouchable(true);
    }
    if (contentNode) {
        gui::GTween::Kill(contentNode);
        contentNode->SetY(contentNodeY);
    }
    for (gui::GObject* arrow : {leftBtn, rightBtn})
        if (arrow) {
            gui::GTween::Kill(arrow);
            arrow->SetAlpha(1);
        }
}

void ReadRoleSelectDialog::Destory() {
    if (!isInit) return;
    // The new number and the cleared flag turn pending slide and video callbacks away from the
    // dialog; an earned unlock is still recorded, as that step comes before the check.
    ++lineSerial;
    *alive = false;
    RemoveEvent();
    if (dialogUI) gui::GTween::Kill(dialogUI);
    Recycle();
}
