/*
 * Slides a panel out and back with one shared tween routine and finds the leftmost item of a
 * looping list.
 */
#include "reader/ReadLookPanel.h"

#include "gui/GList.h"
#include "gui/GObject.h"
#include "gui/GTween.h"
#include "gui/GTweener.h"

namespace lookpanel {

namespace {

void Slide(const Parts& parts, float arrowAlpha, float y, gui::EaseType ease, bool away) {
    gui::GObject* down = parts.downBtn;
    gui::GObject* up = parts.upBtn;
    if (!down || !up || !parts.contentNode) return;
    down->SetTouchable(false);
    up->SetTouchable(false);
    for (gui::GObject* arrow : {parts.leftBtn, parts.rightBtn})
        if (arrow) arrow->TweenFade(arrowAlpha, 0.3f)->SetEase(ease);
    // The callback copies the two buttons, because parts is a reference that may be gone when the
    // tween ends.
    parts.contentNode->TweenMoveY(y, 0.3f)->SetEase(ease)->OnComplete([down, up, away] {
        down->SetVisible(!away);
        up->SetVisible(away);
        down->SetTouchable(true);
        up->SetTouchable(true);
    });
}

}  // namespace

void SlideAway(const Parts& parts) {
    Slide(parts, 0, 3000, gui::EaseType::SineOut, true);
}

void SlideBack(const Parts& parts, float shownY) {
    Slide(parts, 1, shownY, gui::EaseType::SineIn, false);
}

int PageInView(const gui::GList& list) {
    const int count = list.NumItems();
    const int first = list.ChildIndexToItemIndex(list.GetFirstChildInView());
    // In C++ the remainder takes the sign of first, hence the added count: with 5 items, -1
    // becomes 4 and 7 becomes 2.
    return ((first % count) + count) % count;
}

}  // namespace lookpanel
