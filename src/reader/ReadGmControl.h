#pragma once
// The testers' overlay on the reading screens: the current chapter index and
// line id in a corner panel ("gmInfo"), and a jump to any chapter and line
// (the position is saved, the reader closes and the story opens again there).
// The panel shows only when the developer switch "gm_switch_on" was on when
// the reader started and the debug panel's commands work (a debug build, or
// its password was given in this run: the slot commandsAllowed, false until
// filled); the jump checks the same again. Its labels follow the lines either way.
#include <optional>
#include <string>

#include "engine/CallSlot.h"
#include "engine/GameObject.h"
#include "model/ChapterChat.h"
#include "model/Novel.h"

namespace gui {
class GButton;
class GComponent;
class GTextField;
class GTextInput;
}  // namespace gui
class NovelMgr;

class ReadGmControl : public engine::Component {
public:
    // Whether the testers' tools work now; filled by the debug tools at start-up.
    static inline engine::CallSlot<bool()> commandsAllowed{"ReadGmControl::commandsAllowed"};

    gui::GComponent* gmInfo = nullptr;
    gui::GTextField* chapterIndexTxt = nullptr;
    gui::GTextField* chatIdTxt = nullptr;
    gui::GTextInput* chapterInputTxt = nullptr;
    gui::GTextInput* chatIdInputTxt = nullptr;
    gui::GButton* jumpBtn = nullptr;

    ~ReadGmControl() override;
    // Called once by the reader when it starts.
    virtual void Init();
    void UpdateInfo(const ChapterChatPtr& chat);
    virtual void OnClickJumpBtn();

    // A typed chapter: decimal digits only ("03" is 3), naming a chapter of
    // the story (its numbered chapters, else 0 to its latest chapter).
    static std::optional<int> ParseJumpChapter(const std::string& text, const NovelPtr& novel);

protected:
    // The jump through one story manager (the interactive or the chat one).
    void JumpWith(NovelMgr& mgr);

private:
    void RemoveEvents();
    bool registered = false;
};

class ChatReadGmControl : public ReadGmControl {
public:
    void OnClickJumpBtn() override;
};
