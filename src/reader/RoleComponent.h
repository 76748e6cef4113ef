#pragma once
// A full-size character in one slot of the reader's stage ("leftRole" for the
// leading role, "rightRole" for every other). The slot's node holds "content"
// with the four layers, the spinner "rotateIcon" and the idle loop "flow"; the
// enter transitions ("left_role_enter", "right_role_enter" and, for a mirrored
// figure, "right_role_reverse_enter") belong to the node's parent, and Exit
// plays the slot's one backwards.
//
// Use: InitRole(chat) shows the chat's speaker afresh (spinner, four layers,
// enter, then idle); UpdateRole(chat) keeps the figure and changes only the
// face, read at once from the stage cache; ForceUpdateRole() reloads the four
// layers of the current chat (after the wardrobe changed); Exit() leaves.
// The chat stays set after Exit until the next InitRole.
//
// Invariant: Exit's end clears the figure only when no InitRole or
// ForceUpdateRole came after it, so a slow exit never clears a newer figure;
// a figure still leaving is not one that stayed (IsExiting).
// Destroying the view stops its idle loop and drops every late result.
#include <string>

#include "model/ChapterChat.h"
#include "reader/RoleComponentBase.h"

namespace gui {
class Transition;
}

class RoleComponent : public RoleComponentBase {
public:
    explicit RoleComponent(gui::GComponent* node);
    RoleComponent(gui::GComponent* node, bool isLeft);
    ~RoleComponent() override;

    // The line the character is shown for; null until the first InitRole.
    ChapterChatPtr chat;
    // The face shown now; empty after clearing.
    std::string currentFaceId;
    gui::Transition* leftEnterAnim = nullptr;
    gui::Transition* rightEnterAnim = nullptr;
    gui::Transition* flowAnim = nullptr;
    bool isLeft = true;

    void Init(gui::GComponent* node);
    void SetReverse(const std::string& roleId) override;
    void InitRole(const ChapterChatPtr& chat);
    void UpdateRole(const ChapterChatPtr& chat);
    void ForceUpdateRole();
    void Exit();
    void ClearRes();

    // The chat's type, -1 without a chat.
    int GetChatType() const;
    // The chat's role id, "" without a chat.
    std::string GetRoleId() const;
    bool GetIsVisible() const;
    // An exit began and neither ended nor was overtaken by InitRole or ForceUpdateRole.
    bool IsExiting() const { return exiting; }

private:
    bool AcceptsLoad(const std::string& roleId, int tick) const override;
    void LoadRes();
    void LoadFaceResSync();
    gui::Transition* EnterAnim() const;
    // The face id of the chat, "neutral" written into the chat when it is empty.
    const std::string& ChatFaceId();
    gui::GComponent* content = nullptr;
    bool exiting = false;
};
