#pragma once
// On the start scene: in a debug build (with the debug tools built in) it
// gives its own scene object the UI-automation driver, then removes itself.
// The driver stays for the life of the process.
#include "engine/GameObject.h"

// Lets outside test tools inspect and operate the UI (gui::TestDriver's
// finding, tapping, dragging, typing and tree dump) through the running app.
class UiAutomationDriver : public engine::Component {
public:
    void Awake() override;
    // The visible UI tree, one line per object.
    std::string DumpTree() const;
    bool Tap(const std::string& path) const;
    bool TypeText(const std::string& path, const std::string& text) const;
};

class AutomationHookMgr : public engine::Component {
public:
    void Start() override;
};
