#pragma once
// A modal wait with a tip, an icon on a big background or a small plain
// background, and an optional time-out that closes it. Opening it again while
// it shows re-applies the look; a new time-out replaces the running one, and
// without one (-1) a time-out started earlier still runs.
#include <string>

#include "ui/BaseView.h"

namespace gui {
class GObject;
}

class LoadingWaitView : public BaseView {
public:
    static constexpr int NO_TIMEOUT = -1;

    gui::GObject* mask = nullptr;
    gui::GObject* icon = nullptr;
    gui::GObject* bigBg = nullptr;
    gui::GObject* smallBg = nullptr;
    gui::GObject* tipTxt = nullptr;

    void Init() override;
    void SetUp(const std::string& tip, bool showIcon, int timeout, float maskAlpha);
};
