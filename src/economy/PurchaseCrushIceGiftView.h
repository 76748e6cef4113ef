#pragma once
// The first-purchase gift dialog: offers the gift product (its picture, price
// and contents come from the template), buys it, and closes when the gift or
// a bundle is bought. It notes whether it was ever opened on this data.
#include <string>

#include "model/PurchaseProduct.h"
#include "ui/BaseDialog.h"

namespace gui {
class GObject;
}
struct BuyProductFinishEvent;

class PurchaseCrushIceGiftView : public BaseDialog {
public:
    static constexpr const char* VIEW_NAME = "PurchaseCrushIceGiftView";

    gui::GObject* closeBtn = nullptr;
    gui::GObject* buyBtn = nullptr;
    PurchaseProductPtr product;
    bool isFirstOpen = false;

    PurchaseCrushIceGiftView();
    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;

    void InitView(const std::string& sc);
    void OnClickBuyBtn();
    void OnClickCloseBtn();
    void BuyProductFinishEvent(const ::BuyProductFinishEvent& info);

private:
    nlohmann::ordered_json Properties() const;
};
