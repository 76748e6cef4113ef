#pragma once
// The view stack: screens opened and closed by name.
//
// Model: a view is the scene object made from the template
// "resources://Prefabs/" + its name; its gui::UIPanel shows the template's
// package component above the views already open. m_uiPanels keeps the open
// views in opening order; the current view is the last of them and the
// previous one the view before it. A new view is drawn one sorting order above
// the current one (the first at 0); toasts are drawn from 101 upwards and stay
// out of the table. A package lives while a view or toast that uses it is
// open, except "Base", which lives for the process.
//
// Main thread only. Closing destroys the view's object at the end of the
// frame, so code of the closed view that still runs in this frame is safe.
#include <any>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "model/AppEvents.h"

namespace gui {
class GComponent;
class UIPanel;
}  // namespace gui
class ResLoader;

class UIMgr : public engine::Component {
public:
    static constexpr const char* PREFAB_FOLDER = "resources://Prefabs/";
    static constexpr const char* BASE_PACKAGE = "Base";
    static constexpr int FIRST_TOAST_ORDER = 100;

    using PanelList = std::vector<std::pair<std::string, gui::UIPanel*>>;

    UIMgr();
    ~UIMgr() override;

    // The instance of the scene; made on an object of its own when the scene
    // has none yet (tools and other layers' tests).
    static UIMgr& Inst();
    static bool HasInst() { return inst != nullptr; }

    // Where views and toasts are placed; the UI root when not set.
    gui::GComponent* m_uiParent = nullptr;

    // The view's panel, or nullptr when its template has none or cannot be read.
    gui::UIPanel* OpenView(const std::string& viewName, std::any data = {});
    void CloseView(const std::string& viewName, std::any data = {});
    // Closes the view on whose object `view` sits.
    void CloseView(engine::Component* view, std::any data = {});
    // Closes every view without view events and closes the global modal wait.
    void CloseAllView();
    bool CheckViewOpen(const std::string& viewName) const;
    gui::UIPanel* GetView(const std::string& viewName) const;
    int GetViewCount() const { return static_cast<int>(m_uiPanels.size()); }
    gui::UIPanel* GetPreUiPanel() const { return m_preUiPanel; }
    gui::UIPanel* GetCurUiPanel() const { return m_curUiPanel; }
    const PanelList& GetAllUiPanel() const { return m_uiPanels; }

    gui::UIPanel* OpenToast(const std::string& viewName);
    void CloseToast(engine::GameObject* toast);
    int ToastOrder() const { return m_toastOrder; }

    void Awake() override;
    void OnDestroy() override;

private:
    gui::UIPanel* Instantiate(const std::string& viewName);
    void Place(gui::UIPanel* panel, int sortingOrder);
    static void DestroyViewObject(engine::GameObject* object);
    bool PackageInUse(const std::string& packageName) const;
    void UnloadPackage(const std::string& packageName);

    static inline UIMgr* inst = nullptr;

    PanelList m_uiPanels;
    std::shared_ptr<ResLoader> mResLoader;
    gui::UIPanel* m_preUiPanel = nullptr;
    gui::UIPanel* m_curUiPanel = nullptr;
    int m_toastOrder = FIRST_TOAST_ORDER;
    std::vector<engine::GameObject*> toasts;
};
