#pragma once
// The panel of a view template: a scene component that shows one package
// component on the UI root at a sorting order. On creation it adds its package
// when it is not loaded and builds the component inside a full-screen
// container (so dialogs can put a mask below the view's UI).
#include <memory>
#include <string>

#include "engine/GameObject.h"

namespace gui {

class GComponent;

class UIPanel : public engine::Component {
public:
    UIPanel() = default;
    UIPanel(std::string packageName, std::string componentName, int sortingOrder = 0);
    ~UIPanel() override;

    std::string packageName;
    std::string componentName;

    // Builds the UI now when not built yet (the scene's Awake does it too).
    void CreateUI();
    // The root component of the view (nullptr when the item could not be made).
    GComponent* ui() const { return ui_; }
    // The full-screen holder of ui() on the root.
    GComponent* container() const { return container_.get(); }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);
    // Disposes the UI (the scene object's destruction does it too).
    void DisposeUI();

    void Awake() override;
    void OnDestroy() override;

private:
    int sortingOrder_ = 0;
    std::shared_ptr<GComponent> container_;
    GComponent* ui_ = nullptr;
};

}  // namespace gui
