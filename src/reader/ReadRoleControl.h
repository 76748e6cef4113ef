#pragma once
// Who stands on the reading screen's stage. The leading role ("1110001")
// speaks from the left slot, every other role from the right one. For each
// line the engine calls ClearRole with the next line (the speaker leaves,
// 0.32 s, unless the next line is a speech line of the same role without a
// pan) and then LoadRole with it (the speaker enters, or only changes face
// when it stayed; 0.3 s either way). Any other line clears both memories.
// The roles and the story come from the reader engine's own managers.
#include <memory>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "model/ChapterChat.h"

namespace gui {
class GComponent;
}
class RoleComponent;

class ReadRoleControl : public engine::Component {
public:
    static constexpr double ENTER_WAIT = 0.3;
    static constexpr double EXIT_WAIT = 0.32;
    // Figures on screens of height / width >= 2 stand this far below the bottom edge.
    static constexpr float FULL_SCREEN_DROP = 15;

    ReadRoleControl();
    ~ReadRoleControl() override;

    gui::GComponent* ui = nullptr;
    gui::GComponent* leftRoleNode = nullptr;
    gui::GComponent* rightRoleNode = nullptr;
    std::unique_ptr<RoleComponent> leftRole;
    std::unique_ptr<RoleComponent> rightRole;
    RoleComponent* nowRole = nullptr;
    RoleComponent* lastRole = nullptr;
    ChapterChatPtr chat;

    virtual void Init();
    virtual engine::Routine LoadRole(ChapterChatPtr chat);
    virtual engine::Routine ClearRole(ChapterChatPtr chat);
    void OnDestroy() override;

private:
    void OnForceUpdateRole();
};
