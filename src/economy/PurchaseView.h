#pragma once
// The store screen: one vertical list of four sections, top to bottom the
// membership banner, the one-time bundles still for sale (only while any is),
// the ticket packs and the diamond packs. The section lists are sized to their
// rows, so only the outer list scrolls. A tap on a row buys its product; the
// bundle section is rebuilt after each successful purchase. A guest gets a
// sign-in notice once per local day.
#include <memory>
#include <string>
#include <vector>

#include "model/PurchaseProduct.h"
#include "ui/BaseView.h"

namespace gui {
class GButton;
class GComponent;
class GList;
class GObject;
}  // namespace gui
struct BuyProductFinishEvent;

class PurchaseView : public BaseView {
public:
    static constexpr const char* VIEW_NAME = "PurchaseView";
    static constexpr const char* PACKAGE = "Purchase";
    static constexpr const char* NOTICE_TITLE = "Notice";
    static constexpr const char* NOTICE_TEXT =
        "You are not logged in now. Please log on in case of the purchase and reading records lost.";

    gui::GObject* returnBtn = nullptr;
    gui::GList* purchaseList = nullptr;
    std::shared_ptr<gui::GComponent> topBannerItem;
    std::shared_ptr<gui::GComponent> packageListItem;
    std::vector<PurchaseProductPtr> diamondList;
    std::vector<PurchaseProductPtr> ticketList;
    std::vector<PurchaseProductPtr> packageList;

    PurchaseView();
    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void OnCloseClick() override;

    void InitView(bool isDiamonds);
    void OnClickReturnBtn();
    void BuyProductFinishEvent(const ::BuyProductFinishEvent& info);
    void CheckShowTip();
    void AddBannerItem();
    void UpdateBannerItem();
    void UpdatePackageListItem();
    void AddItemList(PurchaseProductType type);
    void RenderPackageListItem(int index, gui::GObject* row);
    void RenderTicketListItem(int index, gui::GObject* row);
    void RenderDiamondListItem(int index, gui::GObject* row);
    static void SetListItem(const PurchaseProduct& product, gui::GObject* row);

    // "x 5" when the shown count is the credited one, else "25 + 5".
    static std::string CountText(int32_t credited, int32_t shown);
    // "$" and the price as the catalogue gives it: "$1.99", "$0.99".
    static std::string PriceText(float money);

private:
    // A section list and its section sized to all rows.
    static void FitSection(gui::GComponent* section, gui::GList* list, int count);
};
