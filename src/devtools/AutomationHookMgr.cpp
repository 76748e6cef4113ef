#include "devtools/AutomationHookMgr.h"

#include "devtools/GmGate.h"
#include "engine/Log.h"
#include "gui/TestDriver.h"
#if QM_DEBUG_TOOLS
#include "devtools/AutomationPort.h"
#endif

void UiAutomationDriver::Awake() {
    engine::LogInfo("ui automation driver attached");
#if QM_DEBUG_TOOLS
    if (AutomationPort::Options().port >= 0) AutomationPort::Start();
#endif
}

void UiAutomationDriver::OnDestroy() {
#if QM_DEBUG_TOOLS
    AutomationPort::Stop();
#endif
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
#if QM_DEBUG_TOOLS
    else if (!GmGate::CommandsAtOnce() && AutomationPort::Options().port >= 0)
        engine::LogError(
            "automation: the port opens only with a debug app version (app.version of four parts)");
#endif
    engine::Scene::DestroyComponent(this);
}
