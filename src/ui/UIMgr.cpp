#include "ui/UIMgr.h"

#include <algorithm>
#include <set>

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GRoot.h"
#include "gui/UIPackage.h"
#include "gui/UIPanel.h"
#include "ui/BaseView.h"
#include "ui/CommonWinMgr.h"
#include "ui/ResLoader.h"
#include "ui/ViewFactory.h"

UIMgr::UIMgr() : mResLoader(ResLoader::Allocate()) {
    if (!inst) inst = this;
    CommonWinMgr::RegisterViewClasses();
}

UIMgr::~UIMgr() {
    if (inst == this) inst = nullptr;
}

UIMgr& UIMgr::Inst() {
    if (!inst) {
        engine::GameObject* object = engine::Scene::Create("UIMgr");
        object->DontDestroyOnLoad();
        inst = object->AddComponent<UIMgr>();
    }
    return *inst;
}

void UIMgr::Awake() {
    inst = this;
}

void UIMgr::OnDestroy() {
    if (mResLoader) mResLoader->Recycle();
    if (inst == this) inst = nullptr;
}

gui::UIPanel* UIMgr::Instantiate(const std::string& viewName) {
    auto tpl = mResLoader->LoadData(PREFAB_FOLDER + viewName);
    if (!tpl) return nullptr;
    engine::GameObject* object = engine::Scene::Create(viewName);
    const nlohmann::json& panelDesc = tpl->contains("panel") ? (*tpl)["panel"] : nlohmann::json();
    if (!panelDesc.is_object() || !panelDesc.value("package", std::string()).size() ||
        !panelDesc.value("component", std::string()).size()) {
        engine::LogError("请为界面预设绑定UIPanel");
        engine::Scene::Destroy(object);
        return nullptr;
    }
    // The view classes come before the panel, so that on destruction a view
    // unregisters from its UI before the panel disposes it.
    if (tpl->contains("components") && (*tpl)["components"].is_array()) {
        for (const auto& entry : (*tpl)["components"]) {
            if (!entry.is_object() || !entry.contains("class") || !entry["class"].is_string()) {
                engine::LogError("UIMgr: a component of template " + viewName + " names no class");
                continue;
            }
            ViewFactory::Create(entry["class"].get<std::string>(), *object, entry);
        }
    }
    auto* panel = object->AddComponent<gui::UIPanel>(panelDesc["package"].get<std::string>(),
                                                     panelDesc["component"].get<std::string>());
    panel->CreateUI();
    if (panel->container()) panel->container()->SetName(viewName);
    // The creation hooks run as part of the instantiation.
    for (const auto& component : object->Components())
        if (auto* view = dynamic_cast<BaseView*>(component.get()); view && !view->Created())
            view->OnViewCreated();
    return panel;
}

void UIMgr::DestroyViewObject(engine::GameObject* object) {
    // A view closed in the frame it was opened never got its engine creation
    // hook, so the engine would skip its destruction hook: run it now.
    for (const auto& component : object->Components())
        if (auto* view = dynamic_cast<BaseView*>(component.get()); view && !view->Awoken()) view->OnDestroy();
    // The rest waits for the frame's end, its timers not: one due in between would build parts of a
    // package that is unloaded at once.
    for (const auto& component : object->Components())
        if (auto* view = dynamic_cast<BaseView*>(component.get())) view->StopTimers();
    engine::Scene::Destroy(object);
}

void UIMgr::Place(gui::UIPanel* panel, int sortingOrder) {
    if (gui::GComponent* ui = panel->ui()) ui->Center();
    panel->SetSortingOrder(sortingOrder);
    gui::GComponent* parent = m_uiParent ? m_uiParent : &gui::GRoot::Inst();
    gui::GComponent* container = panel->container();
    if (container && container->Parent() != parent) {
        container->RemoveFromParent();
        parent->AddChild(container->shared_from_this());
    }
}

gui::UIPanel* UIMgr::OpenView(const std::string& viewName, std::any data) {
    auto it = std::find_if(m_uiPanels.begin(), m_uiPanels.end(),
                           [&](const auto& e) { return e.first == viewName; });
    if (it != m_uiPanels.end()) {
        it->second->Owner().SetActive(true);
        m_curUiPanel = it->second;
        if (gui::GComponent* ui = it->second->ui()) ui->Center();
        return it->second;
    }
    gui::UIPanel* panel = Instantiate(viewName);
    if (!panel) return nullptr;
    int order = 0;
    if (m_curUiPanel) {
        m_preUiPanel = m_curUiPanel;
        order = m_curUiPanel->SortingOrder() + 1;
    }
    Place(panel, order);
    m_uiPanels.emplace_back(viewName, panel);
    m_curUiPanel = panel;
    engine::EventBus::Inst().Send(OnViewOpenedEvent{viewName, std::move(data)});
    return panel;
}

bool UIMgr::PackageInUse(const std::string& packageName) const {
    for (const auto& [name, panel] : m_uiPanels)
        if (panel->packageName == packageName) return true;
    for (engine::GameObject* toast : toasts)
        if (auto* panel = toast->GetComponent<gui::UIPanel>(); panel && panel->packageName == packageName)
            return true;
    return false;
}

void UIMgr::UnloadPackage(const std::string& packageName) {
    if (packageName == BASE_PACKAGE || PackageInUse(packageName)) return;
    gui::UIPackage::RemovePackage(packageName);
}

void UIMgr::CloseView(const std::string& viewName, std::any data) {
    auto it = std::find_if(m_uiPanels.begin(), m_uiPanels.end(),
                           [&](const auto& e) { return e.first == viewName; });
    if (it == m_uiPanels.end()) return;
    gui::UIPanel* panel = it->second;
    const std::string packageName = panel->packageName;
    DestroyViewObject(&panel->Owner());
    m_uiPanels.erase(it);
    // The stack is consistent before anyone hears of the close, so a listener
    // that opens a view stacks it above the right one.
    if (m_uiPanels.empty()) {
        m_curUiPanel = nullptr;
        m_preUiPanel = nullptr;
    } else {
        m_curUiPanel = m_uiPanels.back().second;
        m_preUiPanel = m_uiPanels.size() > 1 ? m_uiPanels[m_uiPanels.size() - 2].second : nullptr;
    }
    UnloadPackage(packageName);
    engine::EventBus::Inst().Send(OnViewClosedEvent{viewName, std::move(data)});
}

void UIMgr::CloseView(engine::Component* view, std::any data) {
    if (!view) return;
    CloseView(view->Owner().Name(), std::move(data));
}

void UIMgr::CloseAllView() {
    std::vector<std::string> packages;
    for (const auto& [name, panel] : m_uiPanels) {
        if (std::find(packages.begin(), packages.end(), panel->packageName) == packages.end())
            packages.push_back(panel->packageName);
        DestroyViewObject(&panel->Owner());
    }
    m_uiPanels.clear();
    m_curUiPanel = nullptr;
    m_preUiPanel = nullptr;
    for (const auto& packageName : packages) UnloadPackage(packageName);
    gui::GRoot::Inst().CloseModalWait();
}

bool UIMgr::CheckViewOpen(const std::string& viewName) const {
    gui::UIPanel* panel = GetView(viewName);
    return panel && panel->Owner().Active();
}

gui::UIPanel* UIMgr::GetView(const std::string& viewName) const {
    for (const auto& [name, panel] : m_uiPanels)
        if (name == viewName) return panel;
    return nullptr;
}

gui::UIPanel* UIMgr::OpenToast(const std::string& viewName) {
    gui::UIPanel* panel = Instantiate(viewName);
    if (!panel) return nullptr;
    ++m_toastOrder;
    Place(panel, m_toastOrder);
    toasts.push_back(&panel->Owner());
    return panel;
}

void UIMgr::CloseToast(engine::GameObject* toast) {
    auto it = std::find(toasts.begin(), toasts.end(), toast);
    if (!toast || it == toasts.end()) return;
    --m_toastOrder;
    auto* panel = toast->GetComponent<gui::UIPanel>();
    const std::string packageName = panel ? panel->packageName : std::string();
    toasts.erase(it);
    DestroyViewObject(toast);
    if (!packageName.empty()) UnloadPackage(packageName);
}
