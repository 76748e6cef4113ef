#include "devtools/AutomationHookMgr.h"

#include "devtools/GmGate.h"
#include "engine/Log.h"
#include "gui/TestDriver.h"

void UiAutomationDriver::Awake() {
    engine::LogInfo("ui automation driver attached");
}

std::string UiAutomationDriver::DumpTree() const {
    return gui::TestDriver::DumpTree();
}

bool UiAutomationDriver::Tap(const std::string& path) const {
    return gui::TestDriver::Tap(path);
}

bool UiAutomationDriver::TypeText(const std::string& path, const std::string& text) const {
    return gui::TestDriver::TypeText(path, text);
}

void AutomationHookMgr::Start() {
    // A release build never carries the driver, whatever its version says.
    if (GmGate::CommandsAtOnce() && !Owner().GetComponent<UiAutomationDriver>())
        Owner().AddComponent<UiAutomationDriver>();
    engine::Scene::DestroyComponent(this);
}
