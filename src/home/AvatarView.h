#pragma once
// The avatar picker: twelve female and twelve male pictures in two lists;
// a tap makes a picture the pending choice, and closing the picker in any
// way saves it.
#include "ui/BaseView.h"

namespace gui {
class GList;
class GObject;
}  // namespace gui

class AvatarView : public BaseView {
public:
    static constexpr int ROWS = 12;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void OnViewDestroyed() override;
    void InitView();

    gui::GObject* returnBtn = nullptr;
    gui::GList* list = nullptr;
    gui::GList* femaleList = nullptr;
    gui::GList* maleList = nullptr;
};
