#include "gui/UIPanel.h"

#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/GRoot.h"
#include "gui/UIPackage.h"

namespace gui {

UIPanel::UIPanel(std::string package, std::string component, int sortingOrder)
    : packageName(std::move(package)), componentName(std::move(component)), sortingOrder_(sortingOrder) {}

UIPanel::~UIPanel() {
    DisposeUI();
}

void UIPanel::CreateUI() {
    if (container_) return;
    if (!UIPackage::GetByName(packageName) && !UIPackage::AddPackage(packageName)) {
        engine::LogError("UI: panel cannot add package '" + packageName + "'");
    }
    container_ = std::make_shared<GComponent>();
    container_->SetName(componentName);
    container_->SetSize(GRoot::Inst().Width(), GRoot::Inst().Height());
    container_->SetSortingOrder(sortingOrder_);
    auto obj = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject(packageName, componentName));
    if (obj) {
        ui_ = obj.get();
        container_->AddChild(std::move(obj));
    } else {
        engine::LogError("UI: panel cannot make component '" + componentName + "' of package '" +
                         packageName + "'");
    }
    GRoot::Inst().AddChild(container_);
}

void UIPanel::SetSortingOrder(int order) {
    sortingOrder_ = order;
    if (container_) container_->SetSortingOrder(order);
}

void UIPanel::DisposeUI() {
    if (!container_) return;
    auto container = std::move(container_);
    ui_ = nullptr;
    container->Dispose();
}

void UIPanel::Awake() {
    CreateUI();
    // The holder is found by the view's name ("HomeView/...") in test paths.
    if (container_) container_->SetName(Owner().Name());
}

void UIPanel::OnDestroy() {
    DisposeUI();
}

}  // namespace gui
