/*
 * Runs the cloakroom, where the player looks at hair or clothing for the leading role and takes
 * one. The view checks that a kind has offers, then SetView loads them by chapter, ChangeChapter
 * fills the list from one chapter, and OnPageChange fits the button to the offer in view. A tap on
 * that button repeats the same price tests and plays an ad, charges diamonds or stores the pick
 * through Take, whose returnCb leads back to InitView. nowDataList and pageNowIndex tie list,
 * button and purchase together, so they have to change in step.
 */
#include "reader/ReadClothRoomView.h"

#include <nlohmann/json.hpp>

#include "account/Player.h"
#include "economy/PurchaseMgr.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/Controller.h"
#include "gui/GComboBox.h"
#include "gui/GComponent.h"
#include "gui/GList.h"
#include "gui/GTween.h"
#include "gui/ScrollPane.h"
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
#include "story/RoleMgr.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

namespace {

// The same text stands as a separate constant in ReadClothRoomControl, so a new wording has to go
// into both.
constexpr const char* LOCKED_TOAST = "Sorry, the cloakroom hasn't been unlocked yet";

// Builds a fresh object on each call, so OnClickConfirmBtn can add its purchase fields without
// touching the other events.
nlohmann::ordered_json TrackParam() {
    Player& player = Player::Inst();
    nlohmann::ordered_json param = nlohmann::ordered_json::object();
    param["novelId"] = player.GetNovelId();
    param["novel_name"] = player.GetNovelTitle();
    return param;
}

// A chapter key with an empty list counts as nothing to offer, so testing the map for emptiness
// would not be enough.
bool HasOffers(const std::optional<CloakRoomMgr::OfferMap>& offers) {
    if (!offers) return false;
    for (const auto& [chapter, list] : *offers)
        if (!list.empty()) return true;
    return false;
}

}  // namespace

// ---- The carousel ----

ReadClothRoomRoleSelectCom::ReadClothRoomRoleSelectCom(gui::GComponent* node) : com(node) {
    // Without a node all part pointers stay null, which is why the methods below test each part
    // before using it.
    if (!com) return;
    roleList = com->GetChild<gui::GList>("roleList");
    leftBtn = com->GetChild("leftBtn");
    rightBtn = com->GetChild("rightBtn");
    returnBtn = com->GetChild("returnBtn");
    upBtn = com->GetChild("upBtn");
    contentNode = com->GetChild("contentNode");
    // Read before any slide has moved the panel; OnClickUpBtn hands this value to SlideBack as the
    // place to return to.
    if (contentNode) contentNodeY = contentNode->Y();
    // The panel's own parts sit in "contentNode" so they slide with it.
    auto* panel = dynamic_cast<gui::GComponent*>(contentNode);
    // If "contentNode" is missing or is no component, the panel's parts are looked up directly
    // under the carousel node.
    gui::GComponent* within = panel ? panel : com;
    contentTxt = within->GetChild("contentTxt");
    titleTxt = within->GetChild("titleTxt");
    confirmBtn = within->GetChild<gui::GComponent>("confirmBtn");
    chapterComboBox = within->GetChild<gui::GComboBox>("chapterComboBox");
    downBtn = within->GetChild("downBtn");
    roleStarEffectCom = dynamic_cast<RoleStarEffectCom*>(com->GetChild("effectStar"));
    if (!roleList || !contentTxt || !confirmBtn || !chapterComboBox)
        engine::LogError(
            "ReadClothRoomRoleSelectCom: roleSelectCom lacks roleList, contentTxt, confirmBtn or "
            "chapterComboBox");
    if (roleStarEffectCom) roleStarEffectCom->PrePlay();
    if (roleList) {
        roleList->SetVirtualAndLoop();
        // Rows are reused for different offers as the list turns, so the renderer has to set the
        // whole figure each time.
        roleList->itemRenderer = [this](int index, gui::GObject* row) { SetRoleListItem(index, row); };
        if (gui::ScrollPane* pane = roleList->GetScrollPane()) {
            pane->SetDecelerationRate(0.5f);
            pane->SetPageMode(true);
            pane->SetPageSnapThreshold(true, 0.005f);
            // Passing this as the owner is what lets Destroy take the handler off again with
            // RemoveOwner.
            pane->onScrollEnd.Add([this] { OnScrollEnd(); }, this);
        }
    }
    if (confirmBtn) confirmBtn->onClick.Add([this] { OnClickConfirmBtn(); }, this);
    if (returnBtn)
        returnBtn->onClick.Add(
            [this] {
                // Looked up at the tap and not at construction, because the view sets returnCb
                // only after the constructor has run.
                if (returnCb) returnCb();
            },
            this);
    if (leftBtn)
        leftBtn->onClick.Add(
            [this] {
                // The arrows only scroll; text, button and pageNowIndex follow when the scroll
                // ends and OnScrollEnd reads the page.
                if (roleList && roleList->GetScrollPane()) roleList->GetScrollPane()->ScrollLeft(1, true);
            },
            this);
    if (rightBtn)
        rightBtn->onClick.Add(
            [this] {
                if (roleList && roleList->GetScrollPane()) roleList->GetScrollPane()->ScrollRight(1, true);
            },
            this);
    // Value() gives the bare chapter key, such as "3", and not the label "Chapter 3", so it can be
    // looked up in allData directly.
    if (chapterComboBox)
        chapterComboBox->onChanged.Add([this] { ChangeChapter(chapterComboBox->Value()); }, this);
    if (downBtn) downBtn->onClick.Add([this] { OnClickDownBtn(); }, this);
    if (upBtn) upBtn->onClick.Add([this] { OnClickUpBtn(); }, this);
}

// Covers a carousel dropped without an earlier Destroy; after one, the call returns at its first
// test.
ReadClothRoomRoleSelectCom::~ReadClothRoomRoleSelectCom() {
    Destroy();
}

void ReadClothRoomRoleSelectCom::Destroy() {
    // Once: the view calls it while its UI stands; the destructor runs after the UI is gone.
    if (!*alive) return;
    *alive = false;
    if (roleStarEffectCom) roleStarEffectCom->Stop();
    Clear();
    for (gui::GObject* object : {static_cast<gui::GObject*>(confirmBtn), returnBtn, leftBtn, rightBtn,
                                 static_cast<gui::GObject*>(chapterComboBox), downBtn, upBtn})
        if (object) object->onClick.RemoveOwner(this);
    // A slide still running would call back into a carousel that is gone.
    for (gui::GObject* object : {contentNode, leftBtn, rightBtn})
        if (object) gui::GTween::Kill(object);
    if (chapterComboBox) chapterComboBox->onChanged.RemoveOwner(this);
    if (roleList && roleList->GetScrollPane()) roleList->GetScrollPane()->onScrollEnd.RemoveOwner(this);
}

// Raising serial tells a pending ad callback that its carousel content is gone. Emptying
// nowChapter matters as well: going from hair at chapter "3" to cloth at chapter "3" would
// otherwise stop at ChangeChapter's same-chapter test and keep the old offers.
void ReadClothRoomRoleSelectCom::Clear() {
    ++serial;
    for (auto& [row, preview] : roleIconMap) preview->Recycle();
    roleIconMap.clear();
    allData.reset();
    nowDataList.clear();
    nowChapter.clear();
}

// Counts down from the chapter index and takes the first key that exists. With keys "0", "2" and
// "5" and index 4 it tries "4" and "3", then returns "2". Looking up numbers avoids comparing keys
// as text, where "10" sorts before "9". An empty map gives an empty string.
std::string ReadClothRoomRoleSelectCom::DefaultChapter(const CloakRoomMgr::OfferMap& offers,
                                                       int chapterIndex) {
    for (int i = chapterIndex; i >= 0; --i)
        if (offers.count(std::to_string(i))) return std::to_string(i);
    return offers.empty() ? std::string() : offers.begin()->first;
}

void ReadClothRoomRoleSelectCom::SetView(ReadCloakRoomType type) {
    Clear();
    pageNowIndex = 0;
    const ChapterChatPtr chat = ChapterMgr::Inst().GetCurrentChat();
    nowChatClothId = chat ? chat->clothId : std::string();
    const bool cloth = type == ReadCloakRoomType::Cloth;
    // Hair may be changed on any line; cloth only when the current line does not itself set a
    // clothId.
    canChangeSuit = !cloth || nowChatClothId.empty();
    if (confirmBtn) confirmBtn->SetGrayed(!canChangeSuit);
    if (titleTxt) titleTxt->SetText(cloth ? "CLOTH" : "HAIR");
    CloakRoomMgr& mgr = CloakRoomMgr::Inst();
    allData = cloth ? mgr.GetValidCloths() : mgr.GetValidHairs();
    // An empty map stands in for a missing one, since the loop and DefaultChapter below
    // dereference allData.
    if (!allData) allData.emplace();
    std::vector<std::string> items, values;
    // Labels and values are filled in the same pass, so entry i of one belongs to entry i of the
    // other.
    for (const auto& [key, offers] : *allData) {
        items.push_back("Chapter " + key);
        values.push_back(key);
    }
    if (chapterComboBox) {
        chapterComboBox->SetItems(items);
        chapterComboBox->SetValues(values);
    }
    const std::string chapter = DefaultChapter(*allData, ChapterMgr::Inst().GetCurrentChapterIndex());
    if (chapterComboBox) chapterComboBox->SetValue(chapter);
    // Fills the list even if SetValue raised no change event; if it did, this second call ends at
    // the same-chapter test.
    ChangeChapter(chapter);
}

void ReadClothRoomRoleSelectCom::ChangeChapter(const std::string& chapter) {
    if (!allData || chapter == nowChapter) return;
    nowChapter = chapter;
    auto found = allData->find(chapter);
    // The chapter's offers are copied, and an unknown chapter gives an empty list instead of
    // keeping the previous one.
    nowDataList = found == allData->end() ? std::vector<CloakRoom>{} : found->second;
    if (roleList) roleList->SetNumItems(static_cast<int>(nowDataList.size()));
    // Page 0 of the new chapter is a different offer from page 0 of the old one. With the index
    // left at 0, OnPageChange(0, false) would return early and keep the old text and button.
    pageNowIndex = -1;
    if (roleList && !nowDataList.empty()) roleList->ScrollToView(0, false, true);
    OnPageChange(0, false);
}

std::string ReadClothRoomRoleSelectCom::State() const {
    gui::Controller* state = confirmBtn ? confirmBtn->GetController("state") : nullptr;
    return state ? state->SelectedPage() : std::string();
}

// Fits text, button, diamond display and star effect to one offer. An index outside the list, as
// with 0 in an empty chapter, only clears the text. With insist the same page is worked out again,
// which is needed when its unlock state has changed but its index has not.
void ReadClothRoomRoleSelectCom::OnPageChange(int index, bool insist) {
    if (index < 0 || index >= static_cast<int>(nowDataList.size())) {
        if (contentTxt) contentTxt->SetText("");
        return;
    }
    if (index == pageNowIndex && !insist) return;
    pageNowIndex = index;
    const CloakRoom& offer = nowDataList[index];
    if (contentTxt)
        contentTxt->SetText("Choice " + std::to_string(index + 1) + "/" + std::to_string(nowDataList.size()) +
                            "\nChosse your outfit");
    const int story = NovelMgr::Inst().GetId();
    Player& player = Player::Inst();
    gui::Controller* state = confirmBtn ? confirmBtn->GetController("state") : nullptr;
    bool token = false;
    // Price "0" means unlocked by an ad, not free at once, so this test has to come before the
    // next one, which treats "0" as free. An empty price needs no ad. OnClickConfirmBtn tests in
    // the same order, so the tap does what the button shows.
    if (offer.price == "0" && !player.IsConsumedAd(story, offer.optionId)) {
        if (state) state->SetSelectedPage("video");
        AdLog::ShowAdIcon(AdSC::CLOTHROOM, "");
    } else if (offer.price == "0" || offer.price.empty() || player.IsConsumedDiamond(story, offer.optionId)) {
        if (state) state->SetSelectedPage("normal");
    } else {
        if (state) state->SetSelectedPage("diamond");
        if (gui::GObject* price = confirmBtn->GetChild("priceTxt"))
            price->SetText(std::to_string(ChapterMgr::GetOptionPrice(offer.price)));
        token = true;
    }
    // Sent for each page shown, with false as well, so moving from a diamond offer to a free one
    // withdraws the display.
    ReadSetDiamondInfoTokenStateEvent event;
    event.isShow = token;
    engine::EventBus::Inst().Send(event);
    // Follows the price and not the ownership: an offer already bought with diamonds keeps the
    // effect while its button reads "normal".
    if (roleStarEffectCom) roleStarEffectCom->SetVisible(offer.price != "0" && !offer.price.empty());
}

void ReadClothRoomRoleSelectCom::OnScrollEnd() {
    // An empty list has no page to work out, so PageInView is not asked.
    if (!roleList || roleList->NumItems() <= 0) return;
    OnPageChange(lookpanel::PageInView(*roleList), false);
}

void ReadClothRoomRoleSelectCom::OnClickDownBtn() {
    lookpanel::SlideAway(PanelParts());
}

void ReadClothRoomRoleSelectCom::OnClickUpBtn() {
    lookpanel::SlideBack(PanelParts(), contentNodeY);
}

lookpanel::Parts ReadClothRoomRoleSelectCom::PanelParts() const {
    // The order has to match the fields of lookpanel::Parts. All five are plain object pointers,
    // so a swapped pair would still compile.
    return {downBtn, upBtn, contentNode, leftBtn, rightBtn};
}

// Take writes under the same key, with the offer's goodsType in the place of resKey, so an earlier
// pick wins over the role's configured look.
std::string ReadClothRoomRoleSelectCom::GetRoleResName(const std::string& resKey,
                                                       const std::string& defValue) const {
    const std::string stored = LocalStorage::GetString(
        LocalStorageKeys::GetRoleResKey(NovelMgr::Inst().GetId(), RoleMgr::GetLeadingRoleId(), resKey));
    return stored.empty() ? defValue : stored;
}

std::vector<std::string> ReadClothRoomRoleSelectCom::PreviewNames(int index) const {
    const std::string roleId = RoleMgr::GetLeadingRoleId();
    const auto role = RoleMgr::Inst().GetRoleConfigById(roleId);
    // Four empty names and not an empty vector, because SetRoleListItem reads entries 0 to 3
    // without checking the size.
    if (!role || index < 0 || index >= static_cast<int>(nowDataList.size())) return {"", "", "", ""};
    const CloakRoom& offer = nowDataList[index];
    const RoleMgr& roles = RoleMgr::Inst();
    const std::string skin = roles.GetRoleSkinStyle(roleId, *role);
    std::string cloth, hair;
    // Any goodsType other than "hair" is handled as cloth. The offered part takes its goodsId plus
    // the skin, so "12" with skin "2" becomes "12_2"; the other part keeps what the role wears
    // now.
    if (offer.goodsType == "hair") {
        hair = offer.goodsId + "_" + skin;
        // A hair preview shows the outfit forced by the current line if there is one, then the
        // stored pick, then the configured cloth.
        cloth = (nowChatClothId.empty() ? GetRoleResName("cloth", role->cloth) : nowChatClothId) + "_" + skin;
    } else {
        cloth = offer.goodsId + "_" + skin;
        hair = GetRoleResName("hair", role->hair) + "_" + skin;
    }
    return {roles.GetBodyResName(roleId, *role), cloth, hair, "neutral_" + skin};
}

void ReadClothRoomRoleSelectCom::SetRoleListItem(int index, gui::GObject* row) {
    auto* cell = dynamic_cast<gui::GComponent*>(row);
    if (!cell) return;
    // The first use of a row inserts an empty entry, which the next line fills. Later uses find
    // the preview made for that row and only dress it again.
    auto& preview = roleIconMap[row];
    if (!preview) preview = std::make_unique<RoleSubComponent>(cell);
    const std::vector<std::string> names = PreviewNames(index);
    preview->InitRole(RoleMgr::GetLeadingRoleId(), names[0], names[1], names[2], names[3]);
}

// Stores the pick and goes back to the choice. Nothing is charged or checked here, so the caller
// must have settled the price first and passes what was paid, or 0 for a free or owned offer.
void ReadClothRoomRoleSelectCom::Take(const CloakRoom& offer, int paid) {
    LocalStorage::SetString(LocalStorageKeys::GetRoleResKey(NovelMgr::Inst().GetId(),
                                                            RoleMgr::GetLeadingRoleId(), offer.goodsType),
                            offer.goodsId);
    if (paid > 0) {
        // The event carries the running total and not this purchase: 70 spent before plus 30 now
        // reports 100.
        const int total = LocalStorage::GetInt(LocalStorageKeys::DIAMONDS_TOTAL_SPEND, 0) + paid;
        LocalStorage::SetInt(LocalStorageKeys::DIAMONDS_TOTAL_SPEND, total);
        nlohmann::ordered_json spend = nlohmann::ordered_json::object();
        spend["count"] = total;
        spend["novel_version"] = NovelMgr::Inst().GetBookVersion();
        SensorsService::Track("diamonds_total_spend", spend);
    }
    CommonWinMgr::Inst().OpenTextToast("This is great!", TOAST_SECONDS);
    if (returnCb) returnCb();
}

void ReadClothRoomRoleSelectCom::OnClickConfirmBtn() {
    // The greyed look set in SetView is not relied on to stop a tap; the refusal is made here.
    if (!canChangeSuit) {
        CommonWinMgr::Inst().OpenTextToast("Sorry, you can't get new dress", TOAST_SECONDS);
        return;
    }
    if (pageNowIndex < 0 || pageNowIndex >= static_cast<int>(nowDataList.size())) return;
    // A copy, so the offer does not hang on nowDataList, which Clear and ChangeChapter replace.
    const CloakRoom offer = nowDataList[pageNowIndex];
    const int story = NovelMgr::Inst().GetId();
    Player& player = Player::Inst();
    if (offer.price == "0" && !player.IsConsumedAd(story, offer.optionId)) {
        // The callback may arrive after the carousel is gone, so it holds a weak token beside the
        // bare this pointer and has to test it before reading a member.
        std::weak_ptr<bool> token = alive;
        SDKMgr::Inst().TryPlayAdVideo(
            [this, token, story, shown = serial, id = offer.optionId](bool earned) {
                if (!earned) return;
                // The ad was watched: its unlock stands even when the carousel moved on.
                Player::Inst().ConsumeByWatchAD(story, id);
                auto live = token.lock();
                // The token comes first, as the tests after it read members. serial catches a
                // carousel cleared or opened again since the tap; the optionId catches a swipe or
                // a chapter change, neither of which raises serial.
                if (!live || !*live || shown != serial || pageNowIndex < 0 ||
                    pageNowIndex >= static_cast<int>(nowDataList.size()) ||
                    nowDataList[pageNowIndex].optionId != id)
                    return;
                SDKMgr::Inst().ShowToast("Congratulations!");
                // The page index is unchanged, so insist is needed to turn "video" into "normal".
                // The offer is not put on yet; that takes another tap.
                OnPageChange(pageNowIndex, true);
            },
            AdSC::CLOTHROOM, AdType::Reader);
        return;
    }
    if (offer.price == "0" || offer.price.empty() || player.IsConsumedDiamond(story, offer.optionId)) {
        Take(offer, 0);
        return;
    }
    const int price = ChapterMgr::GetOptionPrice(offer.price);
    nlohmann::ordered_json info = TrackParam();
    info["sc"] = PURCHASE_SC;
    info["goods_id"] = offer.goodsId;
    info["count"] = price;
    info["novel_version"] = Player::Inst().GetNovelVersion();
    // The chapter key is text; "3" is reported as the number 3.
    info["chapter"] = std::atoi(nowChapter.c_str());
    const bool paid = player.ConsumeDiamond(story, offer.optionId, price);
    // Reported whether or not the payment went through; "diamonds_buy_purchased" below follows
    // only a successful one.
    SensorsService::Track("cloakroom_purchase_click", info);
    if (!paid) {
        // The unpaid offer is not stored and the carousel stays open on it.
        PurchaseMgr::Inst().TryGoToPurchase(PURCHASE_SC, true);
        return;
    }
    SensorsService::Track("diamonds_buy_purchased", info);
    Take(offer, price);
}

// ---- The view ----

ReadClothRoomView::ReadClothRoomView() = default;
// Defined here because the header only forward-declares RoleSubComponent, and unique_ptr needs the
// full type to delete it.
ReadClothRoomView::~ReadClothRoomView() = default;

void ReadClothRoomView::Init() {
    BaseView::Init();
    if (!ui) return;
    chooseNode = ui->GetChild("chooseNode");
    auto* choose = dynamic_cast<gui::GComponent*>(chooseNode);
    hairBtn = choose ? choose->GetChild("hairBtn") : nullptr;
    clothBtn = choose ? choose->GetChild("clothBtn") : nullptr;
    returnBtn = ui->GetChild("returnBtn");
    roleSelectComNode = ui->GetChild<gui::GComponent>("roleSelectCom");
    roleComNode = ui->GetChild<gui::GComponent>("roleCom");
    if (roleComNode) role = std::make_unique<RoleSubComponent>(roleComNode);
    // Made even when the node is missing; the constructor accepts null and SetView then has no
    // parts to fill.
    roleSelectCom = std::make_unique<ReadClothRoomRoleSelectCom>(roleSelectComNode);
    roleSelectCom->SetReturnCallback([this] { InitView(); });
    InitView();
    SensorsService::Track("cloakroom_show", TrackParam());
    engine::EventBus::Inst().Send(ReadClothRoomViewOpenEvent{});
}

void ReadClothRoomView::AddEvent() {
    if (hairBtn) hairBtn->onClick.Add([this] { OnClickKind(ReadCloakRoomType::Hair); }, this);
    if (clothBtn) clothBtn->onClick.Add([this] { OnClickKind(ReadCloakRoomType::Cloth); }, this);
    if (returnBtn)
        returnBtn->onClick.Add(
            [this] {
                // Tracked only for this button, while ReadClothRoomViewCloseEvent is sent from
                // OnViewDestroyed however the view came to close.
                SensorsService::Track("cloakroom_close", TrackParam());
                UIMgr::Inst().CloseView(this);
            },
            this);
}

void ReadClothRoomView::RemoveEvent() {
    for (gui::GObject* button : {hairBtn, clothBtn, returnBtn})
        if (button) button->onClick.RemoveOwner(this);
}

// Serves both the first opening and each return from the carousel, so the greying and the large
// figure are worked out afresh after a pick.
void ReadClothRoomView::InitView() {
    ShowCarousel(false);
    // A kind without an offer reached is greyed; its tap only says so.
    CloakRoomMgr& mgr = CloakRoomMgr::Inst();
    if (hairBtn) hairBtn->SetGrayed(!HasOffers(mgr.GetValidHairs()));
    if (clothBtn) clothBtn->SetGrayed(!HasOffers(mgr.GetValidCloths()));
    // The last carousel page may have left the diamond display on, so the event is sent again with
    // its default fields.
    engine::EventBus::Inst().Send(ReadSetDiamondInfoTokenStateEvent{});
    UpdateRole();
}

void ReadClothRoomView::ShowCarousel(bool shown) {
    // The carousel has its own figures and its own way back: the large figure and the exit wait.
    if (chooseNode) chooseNode->SetVisible(!shown);
    if (roleComNode) roleComNode->SetVisible(!shown);
    if (returnBtn) returnBtn->SetVisible(!shown);
    if (roleSelectComNode) roleSelectComNode->SetVisible(shown);
}

void ReadClothRoomView::UpdateRole() {
    if (!role) return;
    const std::string leading = RoleMgr::GetLeadingRoleId();
    const ChapterChatPtr chat = ChapterMgr::Inst().GetCurrentChat();
    // The current line is passed on only if the leading role speaks it; another role's line must
    // not shape this figure.
    role->InitRole(leading, chat && chat->roleId == leading ? chat : nullptr);
}

void ReadClothRoomView::OnClickKind(ReadCloakRoomType type) {
    CloakRoomMgr& mgr = CloakRoomMgr::Inst();
    // Asks for the offers again instead of reading the greyed state, with the same test InitView
    // used to set it.
    if (!HasOffers(type == ReadCloakRoomType::Hair ? mgr.GetValidHairs() : mgr.GetValidCloths())) {
        CommonWinMgr::Inst().OpenTextToast(LOCKED_TOAST, ReadClothRoomRoleSelectCom::TOAST_SECONDS);
        return;
    }
    ShowCarousel(true);
    if (roleSelectCom) roleSelectCom->SetView(type);
}

void ReadClothRoomView::OnViewDestroyed() {
    RemoveEvent();
    // Handlers, tweens and previews are let go before the base class finishes the teardown, since
    // Destroy still reaches into the UI objects.
    if (roleSelectCom) roleSelectCom->Destroy();
    roleSelectCom.reset();
    if (role) role->Recycle();
    role.reset();
    BaseView::OnViewDestroyed();
    engine::EventBus::Inst().Send(ReadClothRoomViewCloseEvent{});
}
