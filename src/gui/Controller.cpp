#include "gui/Controller.h"

#include <nlohmann/json.hpp>

#include "gui/DescReader.h"
#include "gui/GComponent.h"

namespace gui {

void Controller::SetSelectedIndex(int index) {
    Change(index, true);
}
void Controller::SetSelectedIndexSilently(int index) {
    Change(index, false);
}

void Controller::Change(int index, bool notify) {
    if (index < 0 || index >= PageCount() || index == selectedIndex_) return;
    previousIndex_ = selectedIndex_;
    selectedIndex_ = index;
    if (owner_) owner_->ApplyController(this);
    if (notify) {
        EventContext context;
        context.sender = owner_;
        context.initiator = owner_;
        onChanged.Call(context);
    }
}

std::string Controller::SelectedPage() const {
    return GetPageName(selectedIndex_);
}
void Controller::SetSelectedPage(const std::string& name) {
    SetSelectedIndex(GetPageIndexByName(name));
}
std::string Controller::SelectedPageId() const {
    return GetPageId(selectedIndex_);
}
void Controller::SetSelectedPageId(const std::string& id) {
    SetSelectedIndex(GetPageIndexById(id));
}
std::string Controller::PreviousPage() const {
    return GetPageName(previousIndex_);
}

void Controller::AddPage(const std::string& name, const std::string& id) {
    pages_.push_back({id.empty() ? std::to_string(pages_.size()) : id, name});
    if (selectedIndex_ < 0) selectedIndex_ = 0;
}

void Controller::ClearPages() {
    pages_.clear();
    selectedIndex_ = -1;
    previousIndex_ = -1;
}

std::string Controller::GetPageName(int index) const {
    if (index < 0 || index >= PageCount()) return {};
    return pages_[index].name;
}

std::string Controller::GetPageId(int index) const {
    if (index < 0 || index >= PageCount()) return {};
    return pages_[index].id;
}

int Controller::GetPageIndexById(const std::string& id) const {
    for (int i = 0; i < PageCount(); ++i)
        if (pages_[i].id == id) return i;
    return -1;
}

int Controller::GetPageIndexByName(const std::string& name) const {
    for (int i = 0; i < PageCount(); ++i)
        if (pages_[i].name == name) return i;
    return -1;
}

void Controller::Setup(const nlohmann::json& desc) {
    if (!desc.is_object()) return;
    name_ = DescReader::String(desc, "name", "");
    if (const nlohmann::json* pages = DescReader::Array(desc, "pages")) {
        for (auto& p : *pages) {
            if (p.is_string())
                AddPage(p.get<std::string>());
            else if (p.is_object())
                AddPage(DescReader::String(p, "name", ""), DescReader::String(p, "id", ""));
            else
                DescReader::Report("pages", "of controller '" + name_ +
                                                "' holds an entry that is neither text nor object, left out");
        }
    }
    const int selected = DescReader::Int(desc, "selected", 0);
    if (selected >= 0 && selected < PageCount()) selectedIndex_ = selected;
}

}  // namespace gui
