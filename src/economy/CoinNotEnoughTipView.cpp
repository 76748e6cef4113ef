/*
 * Fills the offer's list, zooms its cells, and follows a tap through to the finished purchase.
 * InitView chooses between a plain list for up to two products and a looping one, where every
 * scroll runs DoSpecialEffect to scale cells by their distance from the centre. A tap starts the
 * purchase and keeps the product in buyProduct; the finish event is compared with it before the
 * dialog closes. Init has to run before InitView, since it finds the list, saves its gap and sets
 * the renderer.
 */
#include "economy/CoinNotEnoughTipView.h"

#include <cmath>

#include "economy/PurchaseView.h"
#include "engine/EventBus.h"
#include "gui/Controller.h"
#include "gui/GList.h"
#include "gui/GLoader.h"
#include "gui/ScrollPane.h"
#include "model/EconomyEvents.h"
#include "platform/SensorsEnums.h"
#include "platform/SensorsService.h"
#include "ui/UIMgr.h"

namespace {

// The price is widened to double and rounded to cents, so that a float 4.99, which is really about
// 4.9899998, is reported as 4.99.
nlohmann::ordered_json ProductProperties(const PurchaseProduct& product) {
    return {{"diamondCount", product.DiamondCount()},
            {"ticketCount", product.TicketCount()},
            {"purchase_price", std::round(static_cast<double>(product.money) * 100.0) / 100.0},
            {"purchase_productid", product.productId}};
}

}  // namespace

// Falls in a straight line from the full zoom at the centre to 1 at one cell width: for a width of
// 300, d = 0 gives 1.24, d = 150 gives 1.12 and d = 300 gives 1. The width test also prevents a
// division by zero.
float CoinNotEnoughTipView::ZoomAt(float d, float cellWidth) {
    if (cellWidth <= 0 || d > cellWidth) return 1.0f;
    return 1.0f + (1.0f - d / cellWidth) * ZOOM;
}

void CoinNotEnoughTipView::Init() {
    BaseDialog::Init();
    list = Child<gui::GList>("list");
    closeBtn = Child<gui::GObject>("closeBtn");
    if (!list) return;
    // Kept because InitView replaces the gap for two cells and needs the template's value for any
    // other count.
    templateColumnGap = list->ColumnGap();
    if (gui::ScrollPane* pane = list->GetScrollPane()) {
        pane->SetDecelerationRate(DECELERATION_RATE);
        pane->SetPageSnapThreshold(true, PAGE_SNAP);
    }
    list->itemRenderer = [this](int index, gui::GObject* cell) { RenderListItem(index, cell); };
}

void CoinNotEnoughTipView::AddEvent() {
    BaseDialog::AddEvent();
    if (list)
        list->onClickItem.Add([this](gui::EventContext& context) { OnClickListItem(context.DataObject()); },
                              this);
    if (closeBtn) closeBtn->onClick.Add([this] { OnClickCloseBtn(); }, this);
    // The leading colons are needed: inside this class the plain name means the member function,
    // not the event type.
    engine::EventBus::Inst().Register<::BuyProductFinishEvent>(
        this, [this](const ::BuyProductFinishEvent& e) { BuyProductFinishEvent(e); });
}

void CoinNotEnoughTipView::RemoveEvent() {
    BaseDialog::RemoveEvent();
    if (list) {
        list->onClickItem.RemoveOwner(this);
        // This handler is added by InitView, not by AddEvent, but it captures this and so has to
        // go with the others.
        if (gui::ScrollPane* pane = list->GetScrollPane()) pane->onScroll.RemoveOwner(this);
    }
    if (closeBtn) closeBtn->onClick.RemoveOwner(this);
    engine::EventBus::Inst().Unregister<::BuyProductFinishEvent>(this);
}

void CoinNotEnoughTipView::InitView(const std::vector<PurchaseProductPtr>& products) {
    productList = products;
    if (!list) return;
    const int count = static_cast<int>(productList.size());
    // Set before the cells are placed (and the zoom measured); filled anew while open, it follows the new
    // count.
    list->SetColumnGap(count == 2 ? TWO_CELL_GAP : templateColumnGap);
    if (count < 3) {
        list->SetNumItems(count);
    } else {
        if (!list->IsLooping()) list->SetVirtualAndLoop();
        if (gui::ScrollPane* pane = list->GetScrollPane()) {
            // Removing the old handler first keeps a second InitView from stacking another one,
            // which would run the effect twice per scroll.
            pane->onScroll.RemoveOwner(this);
            pane->onScroll.Add([this] { DoSpecialEffect(); }, this);
        }
        list->SetNumItems(count);
        // A page is one card and its gap, so a release settles with whole cards in the dialog
        // (the list's width holds three, the middle one zoomed).
        if (gui::ScrollPane* pane = list->GetScrollPane(); pane && list->NumChildren() > 0)
            pane->SetPageSize({list->GetChildAt(0)->Width() + list->ColumnGap(), 0});
        // Zooms the cells once now, without waiting for a first scroll.
        DoSpecialEffect();
    }
}

// Works in the content's coordinates, so the scroll position is added to half the view width. With
// PosX 300 and a view of 900 the centre is 750: a cell 300 wide at X 600 has its centre there and
// gets 1.24, while one at X 900 is 300 away and gets 1.
void CoinNotEnoughTipView::DoSpecialEffect() {
    if (!list) return;
    gui::ScrollPane* pane = list->GetScrollPane();
    const float centre = (pane ? pane->PosX() : 0) + list->ViewWidth() * 0.5f;
    for (int i = 0; i < list->NumChildren(); ++i) {
        gui::GObject* cell = list->GetChildAt(i);
        const float d = std::fabs(centre - (cell->X() + cell->Width() * 0.5f));
        const float scale = ZoomAt(d, cell->Width());
        cell->SetScale(scale, scale);
    }
}

void CoinNotEnoughTipView::RenderListItem(int index, gui::GObject* cell) {
    if (index < 0 || index >= static_cast<int>(productList.size())) return;
    const PurchaseProduct& product = *productList[index];
    auto* com = dynamic_cast<gui::GComponent*>(cell);
    if (!com) return;
    // Up to two products get no scroll handler from InitView, so the fixed zoom is set here.
    if (productList.size() <= 2) cell->SetScale(1 + ZOOM, 1 + ZOOM);
    auto text = [com](const char* child, const std::string& value) {
        if (gui::GObject* field = com->GetChild(child)) field->SetText(value);
    };
    text("priceTxt", PurchaseView::PriceText(product.money));
    if (auto* icon = com->GetChild<gui::GLoader>("icon"))
        icon->SetUrl(std::string("ui://") + PurchaseView::PACKAGE + "/" + product.bgName);
    gui::Controller* state = com->GetController("state");
    const char* countField = nullptr;
    int32_t credited = 0;
    switch (product.type) {
        case PurchaseProductType::TicketsProduct:
            if (state) state->SetSelectedPage("ticket");
            countField = "ticketCountTxt";
            credited = product.TicketCount();
            break;
        case PurchaseProductType::DiamondsProduct:
            if (state) state->SetSelectedPage("diamond");
            countField = "diamondCountTxt";
            credited = product.DiamondCount();
            break;
        case PurchaseProductType::CrushIce:
        case PurchaseProductType::Package:
            // Packages show two amounts in fields of their own, so they return before the single
            // count text below.
            if (state) state->SetSelectedPage("package");
            text("diamondPackageTxt", "x " + std::to_string(product.DiamondCount()));
            text("ticketPackageTxt", "x " + std::to_string(product.TicketCount()));
            return;
        default:
            return;
    }
    text(countField, PurchaseView::CountText(credited, static_cast<int32_t>(product.showCount)));
}

void CoinNotEnoughTipView::OnClickListItem(gui::GObject* cell) {
    if (!list || !cell || productList.empty()) return;
    const int index = list->ChildIndexToItemIndex(list->GetChildIndex(cell));
    // Negative indexes must stop here: the size is unsigned, so -1 would convert to a huge number
    // and the remainder could pick an arbitrary product. For a looping list of three products,
    // item 7 gives 7 % 3 = 1, the second product.
    if (index < 0) return;
    const PurchaseProductPtr product = productList[index % productList.size()];
    PurchaseProduct::BuyProduct(product, product->type);
    buyProduct = product;
    SensorsService::Track(SensorsEnums::COIN_NOT_ENOUGH_TIP_CLICK, ProductProperties(*product));
}

void CoinNotEnoughTipView::OnClickCloseBtn() {
    ShowCloseAnim([this] { OnCloseClick(); });
    SensorsService::Track(SensorsEnums::COIN_NOT_ENOUGH_TIP_CLOSE);
}

void CoinNotEnoughTipView::BuyProductFinishEvent(const ::BuyProductFinishEvent& info) {
    // Only the purchase this offer started closes it.
    if (!info.result || !buyProduct || !info.product || info.product->productId != buyProduct->productId)
        return;
    const PurchaseProductPtr bought = buyProduct;
    ShowCloseAnim([this] { OnCloseClick(); });
    SensorsService::Track(SensorsEnums::COIN_NOT_ENOUGH_TIP_BUY, ProductProperties(*bought));
}
