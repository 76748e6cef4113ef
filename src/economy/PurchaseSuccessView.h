#pragma once
// The purchase success dialog: shown after every credited purchase, it closes
// itself after 1.7 s and then flies the product's gain to the balance. Closed
// earlier (its timer dies with it), it starts no flight and sends nothing.
#include "model/PurchaseProduct.h"
#include "ui/BaseDialog.h"

class PurchaseSuccessView : public BaseDialog {
public:
    static constexpr const char* VIEW_NAME = "PurchaseSuccessView";
    static constexpr float SHOW_SECONDS = 1.7f;

    PurchaseProductPtr product;

    void Init() override;
    void SetProduct(const PurchaseProductPtr& shown) { product = shown; }
    void CloseView();
};
