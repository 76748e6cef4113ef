#pragma once
// On the start scene: in a debug build (with the debug tools built in) it
// gives its own scene object the UI-automation driver, then removes itself.
// The driver stays for the life of the process.
#include "engine/GameObject.h"

// Finds, taps and types into the UI from inside the process (gui::TestDriver)
// and, when the executable was started with --automation-port, opens the
// automation port (devtools/AutomationPort.h) through which outside tools do
// the same over a loopback socket.
class UiAutomationDriver : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;
    // The visible UI tree, one line per object.
    std::string DumpTree() const;
    bool Tap(const std::string& path) const;
    bool TypeText(const std::string& path, const std::string& text) const;
};

class AutomationHookMgr : public engine::Component {
public:
    void Start() override;
};
