#include "gui/GButton.h"

#include <nlohmann/json.hpp>

#include "gui/Controller.h"
#include "gui/DescReader.h"
#include "gui/GTextField.h"

namespace gui {

std::string GButton::Title() const {
    return title_;
}

GTextField* GButton::TitleField() const {
    return dynamic_cast<GTextField*>(titleObject_);
}

void GButton::SetTitle(const std::string& title) {
    title_ = title;
    if (titleObject_) titleObject_->SetText(selected_ && !selectedTitle_.empty() ? selectedTitle_ : title_);
}

void GButton::SetSelectedTitle(const std::string& title) {
    selectedTitle_ = title;
    SetTitle(title_);
}

void GButton::SetIcon(const std::string& url) {
    icon_ = url;
    if (iconObject_) iconObject_->SetIcon(url);
}

Color GButton::TitleColor() const {
    return titleObject_ ? titleObject_->GetColor() : Color{};
}

void GButton::SetTitleColor(Color color) {
    if (titleObject_) titleObject_->SetColor(color);
}

int GButton::TitleFontSize() const {
    return TitleField() ? TitleField()->FontSize() : 0;
}

void GButton::SetTitleFontSize(int size) {
    if (auto* t = TitleField()) t->SetFontSize(size);
}

void GButton::SetSelected(bool selected) {
    if (mode_ == ButtonMode::Common || selected_ == selected) return;
    selected_ = selected;
    SetTitle(title_);
    UpdateState();
    if (selected_ && relatedController_) {
        const int page = relatedController_->GetPageIndexById(relatedPageId_);
        if (page >= 0) relatedController_->SetSelectedIndex(page);
    }
}

void GButton::SetMode(ButtonMode mode) {
    if (mode_ == mode) return;
    mode_ = mode;
    if (mode_ == ButtonMode::Common) {
        selected_ = false;
        UpdateState();
    }
}

void GButton::SetRelatedController(Controller* controller, const std::string& pageId) {
    relatedController_ = controller;
    relatedPageId_ = pageId;
    if (controller && !pageId.empty()) {
        if (mode_ == ButtonMode::Common) mode_ = ButtonMode::Radio;
        selected_ = controller->SelectedPageId() == pageId;
        UpdateState();
    }
}

void GButton::SetState(const std::string& page) {
    if (buttonController_ && buttonController_->HasPage(page)) buttonController_->SetSelectedPage(page);
}

void GButton::UpdateState() {
    if (!buttonController_) return;
    if (Grayed() && buttonController_->HasPage("disabled")) {
        SetState(selected_ && buttonController_->HasPage("selectedDisabled") ? "selectedDisabled"
                                                                             : "disabled");
        return;
    }
    SetState(selected_ || down_ ? "down" : "up");
}

void GButton::HandleGrayedChanged() {
    GComponent::HandleGrayedChanged();
    UpdateState();
}

void GButton::HandlePress(bool down) {
    if (down_ == down) return;
    down_ = down;
    UpdateState();
}

void GButton::HandleClick() {
    if (mode_ == ButtonMode::Check) {
        selected_ = !selected_;
        SetTitle(title_);
        UpdateState();
        onChanged.Call(this);
    } else if (mode_ == ButtonMode::Radio && !selected_) {
        selected_ = true;
        SetTitle(title_);
        UpdateState();
        onChanged.Call(this);
    }
    if (relatedController_ && !relatedPageId_.empty()) {
        const int page = relatedController_->GetPageIndexById(relatedPageId_);
        if (page >= 0) relatedController_->SetSelectedIndex(page);
    }
}

void GButton::FireClick() {
    HandlePress(true);
    HandlePress(false);
    HandleClick();
    EventContext context;
    context.sender = this;
    context.initiator = this;
    onClick.Call(context);
}

void GButton::HandleControllerChanged(Controller* controller) {
    GComponent::HandleControllerChanged(controller);
    if (controller && controller == relatedController_) {
        const bool on = controller->SelectedPageId() == relatedPageId_;
        if (on != selected_) {
            selected_ = on;
            SetTitle(title_);
            UpdateState();
        }
    }
}

void GButton::ConstructFromDesc(const nlohmann::json& desc) {
    opaque_ = true;
    GComponent::ConstructFromDesc(desc);
    buttonController_ = GetController("button");
    titleObject_ = GetChild("title");
    iconObject_ = GetChild("icon");
    if (titleObject_) title_ = titleObject_->Text();
    if (iconObject_) icon_ = iconObject_->Icon();
    if (const nlohmann::json* button = DescReader::Object(desc, "button")) {
        const std::string mode = DescReader::String(*button, "mode", "common");
        mode_ = mode == "check"   ? ButtonMode::Check
                : mode == "radio" ? ButtonMode::Radio
                                  : ButtonMode::Common;
    }
    UpdateState();
}

void GButton::SetupAfterAdd(const nlohmann::json& desc) {
    GComponent::SetupAfterAdd(desc);
    if (!desc.is_object()) return;
    if (desc.contains("title")) SetTitle(DescReader::String(desc, "title", Title()));
    if (desc.contains("selectedTitle"))
        SetSelectedTitle(DescReader::String(desc, "selectedTitle", SelectedTitle()));
    if (desc.contains("icon")) SetIcon(DescReader::String(desc, "icon", Icon()));
    if (const std::string color = DescReader::String(desc, "titleColor", ""); !color.empty())
        SetTitleColor(Color::FromHex(color, TitleColor()));
    if (const std::string mode = DescReader::String(desc, "mode", ""); !mode.empty())
        SetMode(mode == "check"   ? ButtonMode::Check
                : mode == "radio" ? ButtonMode::Radio
                                  : ButtonMode::Common);
    if (desc.contains("selected")) SetSelected(DescReader::Bool(desc, "selected", Selected()));
    // A tab button: {"controller": "tabControl", "page": "1"} selects that page of the parent's controller.
    if (const std::string controller = DescReader::String(desc, "controller", "");
        !controller.empty() && Parent())
        SetRelatedController(Parent()->GetController(controller), DescReader::String(desc, "page", ""));
}

}  // namespace gui
