#pragma once
// One mark for the whole display: set when anything that is drawn may have
// changed (placement, look, text, picture, children, scrolling, focus). The
// display draws and presents only while it is set, and clears it after.
#include <cstdint>

namespace gui::Redraw {

void Mark();
bool Pending();
void Clear();
// How many times a mark was set since start (tests read it to see who marks).
uint64_t MarkCount();

}  // namespace gui::Redraw
