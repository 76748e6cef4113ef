#include "gui/GComboBox.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "gui/DescReader.h"
#include "gui/GList.h"
#include "gui/GRoot.h"
#include "gui/UIPackage.h"

namespace gui {

void GComboBox::SetItems(std::vector<std::string> items) {
    items_ = std::move(items);
    if (selectedIndex_ >= static_cast<int>(items_.size())) selectedIndex_ = items_.empty() ? -1 : 0;
    UpdateTitle();
}

void GComboBox::SetValues(std::vector<std::string> values) {
    values_ = std::move(values);
}

void GComboBox::SetSelectedIndex(int index) {
    if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
    selectedIndex_ = index;
    UpdateTitle();
}

std::string GComboBox::Value() const {
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(values_.size())) return {};
    return values_[selectedIndex_];
}

void GComboBox::SetValue(const std::string& value) {
    auto it = std::find(values_.begin(), values_.end(), value);
    SetSelectedIndex(it == values_.end() ? -1 : static_cast<int>(it - values_.begin()));
}

std::string GComboBox::Text() const {
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(items_.size()))
        return titleObject_ ? titleObject_->Text() : "";
    return items_[selectedIndex_];
}

void GComboBox::SetText(const std::string& text) {
    if (titleObject_) titleObject_->SetText(text);
}

void GComboBox::UpdateTitle() {
    if (!titleObject_) return;
    titleObject_->SetText(selectedIndex_ >= 0 && selectedIndex_ < static_cast<int>(items_.size())
                              ? items_[selectedIndex_]
                              : std::string());
}

GList* GComboBox::DropdownList() {
    if (!dropdown_) {
        if (dropdownUrl_.empty()) return nullptr;
        dropdown_ = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObjectFromURL(dropdownUrl_));
        if (!dropdown_) return nullptr;
        list_ = dropdown_->GetChild<GList>("list");
        if (list_)
            list_->onClickItem.Add([this](EventContext& e) {
                if (GObject* item = e.DataObject()) OnItemClicked(list_->GetChildIndex(item));
            });
    }
    return list_;
}

void GComboBox::ShowDropdown() {
    GList* list = DropdownList();
    if (!list) {
        engine::LogError("UI: combo box '" + Name() + "' has no dropdown with a list 'list'");
        return;
    }
    list->RemoveChildrenToPool();
    for (const std::string& item : items_) {
        if (GObject* cell = list->AddItemFromPool()) cell->SetText(item);
    }
    list->SetSelectedIndex(selectedIndex_);
    // The frame around the list keeps its size; the list takes the box's width and its rows' height.
    const float chromeWidth = std::max(0.0f, dropdown_->Width() - list->Width());
    const float chromeHeight = std::max(0.0f, dropdown_->Height() - list->Height());
    list->SetWidth(Width() - chromeWidth);
    list->ResizeToFit(std::min(visibleItemCount_, static_cast<int>(items_.size())));
    const float listHeight = list->Height();
    dropdown_->SetSize(Width(), listHeight + chromeHeight);
    list->SetSize(Width() - chromeWidth, listHeight);
    GRoot::Inst().ShowPopup(dropdown_, this);
}

void GComboBox::HideDropdown() {
    if (dropdown_ && dropdown_->Parent()) GRoot::Inst().HidePopup(dropdown_.get());
}

bool GComboBox::DropdownShown() const {
    return dropdown_ && dropdown_->Parent();
}

void GComboBox::OnItemClicked(int index) {
    HideDropdown();
    if (index < 0 || index == selectedIndex_) return;
    selectedIndex_ = index;
    UpdateTitle();
    onChanged.Call(this);
}

void GComboBox::ConstructFromDesc(const nlohmann::json& desc) {
    opaque_ = true;
    GComponent::ConstructFromDesc(desc);
    titleObject_ = GetChild("title");
    if (const nlohmann::json* box = DescReader::Object(desc, "comboBox")) {
        dropdownUrl_ = DescReader::String(*box, "dropdown", "");
        visibleItemCount_ = DescReader::Int(*box, "visibleItemCount", visibleItemCount_);
    }
    // A tap on the box opens or closes the list.
    onClick.Add(
        [this] {
            if (DropdownShown())
                HideDropdown();
            else
                ShowDropdown();
        },
        this);
}

void GComboBox::SetupAfterAdd(const nlohmann::json& desc) {
    GComponent::SetupAfterAdd(desc);
    if (!desc.is_object()) return;
    if (const nlohmann::json* entries = DescReader::Array(desc, "items")) {
        std::vector<std::string> items, values;
        for (auto& i : *entries) {
            if (i.is_string()) {
                items.push_back(i.get<std::string>());
                values.push_back(i.get<std::string>());
            } else if (i.is_object()) {
                items.push_back(DescReader::String(i, "title", ""));
                values.push_back(DescReader::String(i, "value", items.back()));
            } else {
                DescReader::Report("items", "holds an entry that is neither text nor object, left out");
            }
        }
        SetItems(items);
        SetValues(values);
        SetSelectedIndex(DescReader::Int(desc, "selected", items.empty() ? -1 : 0));
    }
}

}  // namespace gui
