#pragma once
// Option rows pop in from 0.8 of their size, and a list places its rows by
// their scaled size: laid out at that moment the rows would end up touching.
// LayOutAtFullSize places the list's rows as if at full size and gives each
// row its scale back, so the tween grows them into their gaps.
namespace gui {
class GList;
}

namespace readoptions {

void LayOutAtFullSize(gui::GList* list);

}  // namespace readoptions
