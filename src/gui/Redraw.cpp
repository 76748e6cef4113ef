#include "gui/Redraw.h"

namespace gui::Redraw {
namespace {
// Starts set: the first frame is always drawn.
bool pending = true;
uint64_t marks = 0;
}  // namespace

void Mark() {
    pending = true;
    ++marks;
}

bool Pending() {
    return pending;
}

void Clear() {
    pending = false;
}

uint64_t MarkCount() {
    return marks;
}

}  // namespace gui::Redraw
