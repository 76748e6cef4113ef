/*
 * Sets each row's scale to 1, runs the list's layout, then restores the saved x and y scales by
 * child index, which relies on the child order staying unchanged.
 */
#include "reader/ReadOptionLayout.h"

#include <vector>

#include "gui/GList.h"

namespace readoptions {

void LayOutAtFullSize(gui::GList* list) {
    if (!list) return;
    std::vector<gui::Vec2> scales;
    for (int i = 0; i < list->NumChildren(); ++i) {
        gui::GObject* row = list->GetChildAt(i);
        scales.push_back({row->ScaleX(), row->ScaleY()});
        row->SetScale(1, 1);
    }
    list->UpdateLayout();
    for (int i = 0; i < list->NumChildren(); ++i) list->GetChildAt(i)->SetScale(scales[i].x, scales[i].y);
}

}  // namespace readoptions
