#pragma once
// A controller of a component: a list of named pages, one selected. Changing
// the page applies the gears of the component's children and notifies listeners.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "gui/EventListener.h"

namespace gui {

class GComponent;

class Controller {
public:
    explicit Controller(GComponent* owner = nullptr) : owner_(owner) {}
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    GComponent* Owner() const { return owner_; }

    int SelectedIndex() const { return selectedIndex_; }
    // Out-of-range indexes are ignored; a change fires onChanged.
    void SetSelectedIndex(int index);
    // Changes the page without firing onChanged (gears still follow).
    void SetSelectedIndexSilently(int index);
    int PreviousIndex() const { return previousIndex_; }
    std::string SelectedPage() const;  // the page's name
    void SetSelectedPage(const std::string& name);
    std::string SelectedPageId() const;
    void SetSelectedPageId(const std::string& id);
    std::string PreviousPage() const;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    void AddPage(const std::string& name, const std::string& id = "");
    void ClearPages();
    std::string GetPageName(int index) const;
    std::string GetPageId(int index) const;
    int GetPageIndexById(const std::string& id) const;
    int GetPageIndexByName(const std::string& name) const;
    bool HasPage(const std::string& name) const { return GetPageIndexByName(name) >= 0; }

    // {"name": "c1", "pages": ["up", "down"] or [{"id": "0", "name": "up"}], "selected": 0}
    void Setup(const nlohmann::json& desc);

    // Fired after the page changed and the gears were applied; sender is the owner component.
    EventListener onChanged;

private:
    void Change(int index, bool notify);
    struct Page {
        std::string id;
        std::string name;
    };
    GComponent* owner_;
    std::string name_;
    std::vector<Page> pages_;
    int selectedIndex_ = -1;
    int previousIndex_ = -1;
};

}  // namespace gui
