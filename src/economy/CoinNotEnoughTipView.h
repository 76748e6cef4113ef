#pragma once
// The offer shown when a spend fails for lack of currency: the bundles still
// for sale and one small pack of the missing currency, side by side. Three or
// more cells loop without end and the cell at the centre is zoomed; two or
// fewer are drawn at the zoomed size. A tap buys the cell's product (a looping
// clone buys the product at its index modulo the count); the offer closes when
// that product's purchase succeeds.
#include <vector>

#include "model/PurchaseProduct.h"
#include "ui/BaseDialog.h"

namespace gui {
class GList;
class GObject;
}  // namespace gui
struct BuyProductFinishEvent;

class CoinNotEnoughTipView : public BaseDialog {
public:
    static constexpr const char* VIEW_NAME = "CoinNotEnoughTipView";
    static constexpr float ZOOM = 0.24f;
    static constexpr float TWO_CELL_GAP = 200;
    static constexpr float DECELERATION_RATE = 0.5f;
    static constexpr float PAGE_SNAP = 0.005f;

    gui::GList* list = nullptr;
    gui::GObject* closeBtn = nullptr;
    std::vector<PurchaseProductPtr> productList;
    PurchaseProductPtr buyProduct;
    float templateColumnGap = 0;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;

    void InitView(const std::vector<PurchaseProductPtr>& products);
    void RenderListItem(int index, gui::GObject* cell);
    void DoSpecialEffect();
    void OnClickListItem(gui::GObject* cell);
    void OnClickCloseBtn();
    void BuyProductFinishEvent(const ::BuyProductFinishEvent& info);

    // The zoom of a cell whose centre is d from the list's centre.
    static float ZoomAt(float d, float cellWidth);
};
