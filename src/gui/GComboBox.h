#pragma once
// A drop-down choice: items (shown texts) with values. A click opens a popup
// list under the box; choosing an item closes it, changes the selection and
// fires onChanged. Setting the selection by code fires nothing.
#include <string>
#include <vector>

#include "gui/GComponent.h"

namespace gui {

class GList;

class GComboBox : public GComponent {
public:
    const char* TypeName() const override { return "GComboBox"; }
    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(std::vector<std::string> items);
    const std::vector<std::string>& Values() const { return values_; }
    void SetValues(std::vector<std::string> values);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);
    // The selected item's value ("" when nothing is selected).
    std::string Value() const;
    // Selects the item with this value; an unknown value clears the selection.
    void SetValue(const std::string& value);
    std::string Text() const override;
    void SetText(const std::string& text) override;
    int VisibleItemCount() const { return visibleItemCount_; }
    void SetVisibleItemCount(int count) { visibleItemCount_ = count; }

    // Opens or closes the popup list.
    void ShowDropdown();
    void HideDropdown();
    bool DropdownShown() const;
    // The popup list (made on first use), for tests and styling.
    GList* DropdownList();

    void ConstructFromDesc(const nlohmann::json& desc) override;
    void SetupAfterAdd(const nlohmann::json& desc) override;

    EventListener onChanged;

private:
    void UpdateTitle();
    void OnItemClicked(int index);
    std::vector<std::string> items_;
    std::vector<std::string> values_;
    int selectedIndex_ = -1;
    int visibleItemCount_ = 10;
    std::string dropdownUrl_;
    std::shared_ptr<GComponent> dropdown_;
    GList* list_ = nullptr;
    GObject* titleObject_ = nullptr;
};

}  // namespace gui
