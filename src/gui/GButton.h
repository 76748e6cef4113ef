#pragma once
// A button: a component with an optional "title" text child, "icon" loader
// child and a "button" controller whose pages ("up", "down", "over",
// "selectedOver", "disabled", "selectedDisabled") follow its state.
// Check buttons toggle on click; radio buttons select themselves; a button
// tied to a controller page selects that page when clicked and shows selected
// while the page is on.
#include <string>

#include "gui/GComponent.h"

namespace gui {

class GTextField;

class GButton : public GComponent {
public:
    const char* TypeName() const override { return "GButton"; }
    std::string Title() const;
    void SetTitle(const std::string& title);
    std::string Text() const override { return Title(); }
    void SetText(const std::string& text) override { SetTitle(text); }
    std::string Icon() const override { return icon_; }
    void SetIcon(const std::string& url) override;
    std::string SelectedTitle() const { return selectedTitle_; }
    void SetSelectedTitle(const std::string& title);
    Color TitleColor() const;
    void SetTitleColor(Color color);
    int TitleFontSize() const;
    void SetTitleFontSize(int size);

    bool Selected() const { return selected_; }
    // Changing it by code fires no onChanged.
    void SetSelected(bool selected);
    ButtonMode Mode() const { return mode_; }
    void SetMode(ButtonMode mode);
    // A radio-style link: clicking selects `pageId` of the controller.
    void SetRelatedController(Controller* controller, const std::string& pageId = "");
    Controller* RelatedController() const { return relatedController_; }
    // Whether the pressed look shows (between pointer down and up).
    bool Down() const { return down_; }
    // Runs a click as a tap would (touch events and onClick).
    void FireClick();

    void HandleControllerChanged(Controller* controller) override;
    void ConstructFromDesc(const nlohmann::json& desc) override;
    void SetupAfterAdd(const nlohmann::json& desc) override;

    // Fired when a click changed the selected state (check and radio modes).
    EventListener onChanged;

    // Internal: the root dispatches presses and clicks here before bubbling.
    void HandlePress(bool down);
    void HandleClick();

protected:
    void HandleGrayedChanged() override;

private:
    void SetState(const std::string& page);
    void UpdateState();
    GTextField* TitleField() const;

    std::string title_;
    std::string selectedTitle_;
    std::string icon_;
    bool selected_ = false;
    bool down_ = false;
    ButtonMode mode_ = ButtonMode::Common;
    Controller* buttonController_ = nullptr;
    Controller* relatedController_ = nullptr;
    std::string relatedPageId_;
    GObject* titleObject_ = nullptr;
    GObject* iconObject_ = nullptr;
};

}  // namespace gui
