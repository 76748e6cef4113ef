#pragma once
// The name input box (chat type 4): the character's title ("Select Your
// Name." for the leading role, "Select His Name." for a man, else "Select
// Her Name."), an input filled with the line's content or the character's
// configured name, a refusal line and a confirm button. A confirmed name is
// checked (not empty; letters, digits and "_" only, as a whole string; no
// other character's configured name in any letter case unless it is exactly
// the suggestion), stored under "novel_<id>_role_<roleId>_name", and then
// ReadNameInputFinishEvent is sent, once per line. CanGoOn stays false: the
// box is left by confirming. Main thread only.
#include <memory>
#include <string>

#include "reader/ReadBaseDialog.h"

namespace gui {
class GComponent;
class GObject;
class GTextInput;
}  // namespace gui
class RoleSubComponent;

class ReadNameInputDialog : public ReadBaseDialog {
public:
    static inline const std::string EMPTY_NAME = "Name can not be empty.";
    static inline const std::string SPECIAL_CHAR = "Only letters and numbers are supported.";
    static inline const std::string TAKEN_NAME = "Please try another name.";

    explicit ReadNameInputDialog(gui::UIPanel* panel);
    ~ReadNameInputDialog() override;

    gui::GComponent* centerNode = nullptr;
    gui::GObject* confirmBtn = nullptr;
    gui::GObject* selectTitleTxt = nullptr;
    gui::GObject* invalidMsgTxt = nullptr;
    gui::GTextInput* nameInputTxt = nullptr;
    gui::GComponent* roleCom = nullptr;
    // The character's full figure in its current look, behind the panel.
    std::unique_ptr<RoleSubComponent> role;
    std::string roleId;
    std::string defaultName;

    engine::Routine Init() override;
    void InitDialogeNode() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void OnLoad() override;
    float InitChat(const ChapterChatPtr& chat) override;
    void Exit() override;
    void Destory() override;
    void OnClickConfirmBtn();
    void DoEnterAnimation();
    void AddRole(const ChapterChatPtr& chat);

    // The refusal for a name, "" when it passes.
    static std::string CheckName(const std::string& name, const std::string& defaultName);
    // The box title for a role.
    static std::string TitleFor(const std::string& roleId);

private:
    // The line's name was stored: later taps send nothing more.
    bool confirmed = false;
};
