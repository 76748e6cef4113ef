#pragma once
// The day-pass offer of one story: its cover, a buy button and a close
// button. It closes at once when a day-pass purchase succeeds.
#include "model/Novel.h"
#include "ui/BaseDialog.h"

namespace gui {
class GButton;
class GLoader;
}  // namespace gui
struct BuyProductFinishEvent;

class NovelDayPassView : public BaseDialog {
public:
    gui::GButton* buyBtn = nullptr;
    gui::GButton* closeBtn = nullptr;
    gui::GLoader* novelIcon = nullptr;
    NovelPtr novel;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void SetInfo(const NovelPtr& shown);

private:
    void OnBuyClick();
    void OnBuyProductFinish(const BuyProductFinishEvent& info);
};
