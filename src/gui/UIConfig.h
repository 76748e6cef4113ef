#pragma once
// Toolkit-wide settings: the default font, the global modal wait item and input options.
#include <string>

#include "engine/Singleton.h"

namespace gui {

class UIConfig : public engine::Singleton<UIConfig> {
public:
    std::string defaultFont = "Mulish-Medium";
    // URL of the component shown by GRoot::ShowModalWait ("ui://Base/ModalWaitCom").
    std::string globalModalWaiting;
    // Only the first pointer is followed when off.
    bool multiTouch = false;
    // Default of new scroll panes.
    bool bouncebackEffect = true;
    float defaultScrollDecelerationRate = 0.967f;
    // Design size of the root (portrait).
    float designWidth = 750;
    float designHeight = 1334;

private:
    friend class engine::Singleton<UIConfig>;
    UIConfig() = default;
};

}  // namespace gui
