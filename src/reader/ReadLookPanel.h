#pragma once
// The look carousel's panel, shared by the cloakroom and the role choice:
// "downBtn" slides it out of sight (to y 3000) and fades the arrows,
// "upBtn" brings it back to its shown y and the arrows with it. Neither
// button takes a tap while the panel moves. Main thread only.
namespace gui {
class GList;
class GObject;
}  // namespace gui

namespace lookpanel {

struct Parts {
    gui::GObject* downBtn = nullptr;
    gui::GObject* upBtn = nullptr;
    gui::GObject* contentNode = nullptr;
    gui::GObject* leftBtn = nullptr;
    gui::GObject* rightBtn = nullptr;
};

// Both do nothing without the two buttons and the panel.
void SlideAway(const Parts& parts);
void SlideBack(const Parts& parts, float shownY);

// The looping list's item at the left of the view, wrapped into [0, NumItems()).
// The list must not be empty.
int PageInView(const gui::GList& list);

}  // namespace lookpanel
