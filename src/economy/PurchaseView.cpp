/*
 * Fills the store screen from the catalogue and turns taps on its rows into purchases. Init has to
 * run before InitView, because it finds the outer list that the sections are added to. The diamond
 * and ticket lists are taken once in the constructor, while the bundle list is read again at each
 * UpdatePackageListItem. Each row's renderer ties its product to the tap, which goes to
 * PurchaseProduct::BuyProduct. The outcome comes back as an event, and a success refreshes the
 * bundle section.
 */
#include "economy/PurchaseView.h"

#include <algorithm>
#include <cstdio>

#include "economy/PurchaseProductData.h"
#include "economy/VipMgr.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GList.h"
#include "gui/GLoader.h"
#include "gui/UIPackage.h"
#include "model/EconomyEvents.h"
#include "model/GameData.h"
#include "platform/SensorsAttrs.h"
#include "platform/SensorsEnums.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

namespace {

constexpr float SECTION_BOTTOM_GAP = 24;

// Returns null, after logging, when the package lacks the item or the item is not a component. The
// callers then leave that section out and the rest of the screen still builds.
std::shared_ptr<gui::GComponent> NewSection(const char* item) {
    auto object = gui::UIPackage::CreateObject(PurchaseView::PACKAGE, item);
    auto section = std::dynamic_pointer_cast<gui::GComponent>(object);
    if (!section) engine::LogError(std::string("PurchaseView: the store has no section ") + item);
    return section;
}

// A row that is not a component, or has no such child, is left as it is, so a layout may omit a
// field.
void SetText(gui::GObject* row, const char* child, const std::string& text) {
    auto* com = dynamic_cast<gui::GComponent*>(row);
    if (gui::GObject* field = com ? com->GetChild(child) : nullptr) field->SetText(text);
}

void SetIcon(gui::GObject* row, const std::string& bgName) {
    auto* com = dynamic_cast<gui::GComponent*>(row);
    if (auto* icon = com ? com->GetChild<gui::GLoader>("icon") : nullptr)
        icon->SetUrl(std::string("ui://") + PurchaseView::PACKAGE + "/" + bgName);
}

}  // namespace

PurchaseView::PurchaseView() {
    diamondList = PurchaseProductData::Get().diamondList;
    ticketList = PurchaseProductData::Get().ticketList;
}

// With 250 credited and 200 shown the text is "200 + 50"; with 20 and 20 it is "x 20". The shown
// count must not exceed the credited one, or the second part turns negative.
std::string PurchaseView::CountText(int32_t credited, int32_t shown) {
    if (credited == shown) return "x " + std::to_string(credited);
    return std::to_string(shown) + " + " + std::to_string(credited - shown);
}

std::string PurchaseView::PriceText(float money) {
    // The catalogue's price as a float prints its shortest form ("1.99", not 1.99000001).
    char text[32];
    // A float holds 99.99 as about 99.989998. Seven significant digits round that to 99.99000, and
    // %g drops the trailing zeros, leaving "99.99". A whole price such as 5 would print as "$5".
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(money));
    return std::string("$") + text;
}

void PurchaseView::Init() {
    BaseView::Init();
    returnBtn = Child<gui::GObject>("returnBtn");
    purchaseList = Child<gui::GList>("purchaseList");
    CheckShowTip();
}

void PurchaseView::AddEvent() {
    BaseView::AddEvent();
    // The leading :: picks the event type, since inside this class the plain name means the
    // method. Registering with this as owner is what lets RemoveEvent find the handler again.
    engine::EventBus::Inst().Register<::BuyProductFinishEvent>(
        this, [this](const ::BuyProductFinishEvent& e) { BuyProductFinishEvent(e); });
    if (returnBtn) returnBtn->onClick.Add([this] { OnClickReturnBtn(); }, this);
}

// Mirrors AddEvent: both handlers capture a raw this, so one left registered could run after the
// view is gone.
void PurchaseView::RemoveEvent() {
    BaseView::RemoveEvent();
    engine::EventBus::Inst().Unregister<::BuyProductFinishEvent>(this);
    if (returnBtn) returnBtn->onClick.RemoveOwner(this);
}

// The order of the calls sets the order on screen: the banner, ticket and diamond sections are
// appended, while the bundles are inserted behind the banner. Call it once per view, as each call
// appends its sections again.
void PurchaseView::InitView(bool) {
    if (!purchaseList) return;
    AddBannerItem();
    UpdatePackageListItem();
    AddItemList(PurchaseProductType::TicketsProduct);
    AddItemList(PurchaseProductType::DiamondsProduct);
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p[SensorsAttrs::SC] = PurchaseCache::Sc();
    p[SensorsAttrs::PURCHASE_SC_TYPE] = PurchaseCache::ScType();
    SensorsService::TrackWithNovelInfo(SensorsEnums::RECHARGE_PAGE_SHOW, p);
}

void PurchaseView::OnClickReturnBtn() {
    // Closing and the page-back event wait for the animation's callback.
    ShowCloseAnim([this] { OnCloseClick(); });
}

void PurchaseView::OnCloseClick() {
    BaseView::OnCloseClick();
    SensorsService::TrackWithNovelInfo(SensorsEnums::RECHARGE_PAGE_BACK, nlohmann::ordered_json::object());
}

void PurchaseView::BuyProductFinishEvent(const ::BuyProductFinishEvent& info) {
    if (info.result) UpdatePackageListItem();
}

void PurchaseView::CheckShowTip() {
    if (GameData::Inst().accountData) return;
    const std::string key = LocalStorageKeys::GetUnLoginOpenPurchaseViewTipKey();
    if (LocalStorage::GetBool(key, false)) return;
    // Marked before the delay and not when the notice opens, so opening the store again meanwhile
    // schedules no second notice.
    LocalStorage::SetBool(key, true);
    CallLater(duration, gui::TimerCallback(this, "PurchaseView.Notice", [] {
                  CommonWinMgr::Inst().OpenAlertMessageView(NOTICE_TITLE, NOTICE_TEXT, nullptr, nullptr, true,
                                                            "YES");
              }));
}

void PurchaseView::AddBannerItem() {
    topBannerItem = NewSection("PurchaseBanner");
    if (!topBannerItem) return;
    purchaseList->AddChild(topBannerItem);
    purchaseList->UpdateLayout();
    UpdateBannerItem();
}

void PurchaseView::UpdateBannerItem() {
    if (!topBannerItem) return;
    if (auto* banner = topBannerItem->GetChild<gui::GLoader>("topBanner"))
        banner->SetUrl(std::string("ui://") + PACKAGE + "/purchase_banner");
    // Handlers add up, so without the clear a second update would make one tap open the
    // subscription view twice.
    topBannerItem->onClick.Clear();
    topBannerItem->onClick.Add([] {
        VipMgr::Inst().OpenSubscribeView();
        SensorsService::Track(SensorsEnums::VIP_STORE_BANNER_CLICK);
    });
}

// Brings the section in line with what can still be bought: it is created when first needed,
// refilled while bundles remain and removed when none do.
void PurchaseView::UpdatePackageListItem() {
    if (!purchaseList) return;
    packageList = PurchaseProductData::GetCanBuyPackageList();
    if (!packageList.empty()) {
        if (!packageListItem) {
            packageListItem = NewSection("PackageListItem");
            if (!packageListItem) return;
            // With the banner in place the index is 1, right below it; if the banner could not be
            // created the list is still empty during InitView and the index is 0.
            purchaseList->AddChildAt(packageListItem, std::min(1, purchaseList->NumChildren()));
        }
        if (auto* list = packageListItem->GetChild<gui::GList>("list")) {
            // The renderer reads packageList when a row is drawn, so the list must be replaced
            // before FitSection sets the new row count.
            list->itemRenderer = [this](int index, gui::GObject* row) { RenderPackageListItem(index, row); };
            FitSection(packageListItem.get(), list, static_cast<int>(packageList.size()));
        }
    } else if (packageListItem) {
        purchaseList->RemoveChild(packageListItem.get(), true);
        // Dropping the pointer makes a later call with bundles build a new section instead of
        // filling the removed one.
        packageListItem.reset();
    }
    // The section's height may have changed or the section may be gone, so the ones below have to
    // move.
    purchaseList->UpdateLayout();
}

void PurchaseView::AddItemList(PurchaseProductType type) {
    const bool tickets = type == PurchaseProductType::TicketsProduct;
    if (!tickets && type != PurchaseProductType::DiamondsProduct) return;
    auto section = NewSection(tickets ? "TicketListItem" : "DiamondListItem");
    if (!section) return;
    if (auto* list = section->GetChild<gui::GList>("list")) {
        if (tickets)
            list->itemRenderer = [this](int index, gui::GObject* row) { RenderTicketListItem(index, row); };
        else
            list->itemRenderer = [this](int index, gui::GObject* row) { RenderDiamondListItem(index, row); };
        FitSection(section.get(), list, static_cast<int>(tickets ? ticketList.size() : diamondList.size()));
    }
    purchaseList->AddChild(section);
    purchaseList->UpdateLayout();
}

// The list is resized before its height is read. A list at y 60 that grows to 300 gives a section
// of 60 + 300 + 24 = 384.
void PurchaseView::FitSection(gui::GComponent* section, gui::GList* list, int count) {
    list->SetNumItems(count);
    list->ResizeToFit(count);
    section->SetHeight(list->Y() + list->Height() + SECTION_BOTTOM_GAP);
}

void PurchaseView::RenderPackageListItem(int index, gui::GObject* row) {
    if (index < 0 || index >= static_cast<int>(packageList.size())) return;
    const PurchaseProductPtr product = packageList[index];
    SetText(row, "diamondTxt", "x " + std::to_string(product->DiamondCount()));
    SetText(row, "ticketTxt", "x " + std::to_string(product->TicketCount()));
    SetIcon(row, product->bgName);
    SetText(row, "priceTxt", PriceText(product->money));
    // A row can be rendered again, and without the clear one tap would then buy more than once.
    // The handler holds the product itself, not the index, so it stays correct when packageList is
    // replaced.
    row->onClick.Clear();
    row->onClick.Add([product] { PurchaseProduct::BuyProduct(product, product->type); });
}

void PurchaseView::RenderTicketListItem(int index, gui::GObject* row) {
    if (index < 0 || index >= static_cast<int>(ticketList.size())) return;
    const PurchaseProductPtr product = ticketList[index];
    if (auto* com = dynamic_cast<gui::GComponent*>(row))
        if (gui::GObject* badge = com->GetChild("bestSaleIcon")) badge->SetVisible(index == 0);
    row->onClick.Clear();
    row->onClick.Add(
        [product] { PurchaseProduct::BuyProduct(product, PurchaseProductType::TicketsProduct); });
    SetListItem(*product, row);
}

void PurchaseView::RenderDiamondListItem(int index, gui::GObject* row) {
    if (index < 0 || index >= static_cast<int>(diamondList.size())) return;
    const PurchaseProductPtr product = diamondList[index];
    if (auto* com = dynamic_cast<gui::GComponent*>(row))
        if (gui::GObject* badge = com->GetChild("bestSaleIcon")) badge->SetVisible(index != 1);
    row->onClick.Clear();
    row->onClick.Add(
        [product] { PurchaseProduct::BuyProduct(product, PurchaseProductType::DiamondsProduct); });
    SetListItem(*product, row);
}

void PurchaseView::SetListItem(const PurchaseProduct& product, gui::GObject* row) {
    SetIcon(row, product.bgName);
    // The product's type decides which credited amount is compared with the shown count: the 9.99
    // ticket pack gives 30 against 25, so "25 + 5".
    const int32_t credited =
        product.type == PurchaseProductType::DiamondsProduct ? product.DiamondCount() : product.TicketCount();
    SetText(row, "countTxt", CountText(credited, static_cast<int32_t>(product.showCount)));
    SetText(row, "priceTxt", PriceText(product.money));
}
