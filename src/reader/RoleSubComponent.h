#pragma once
// A character preview sized to the screen: the four layers and the spinner
// are direct children of the node, each sized 0.89 of the UI root's height by
// 0.5166667 x 0.9 of it. Drawn from the stage cache (16 entries). Used by the
// name box, the look picker and the cloakroom.
//
// Use:
// - InitRole(roleId, chat): the role's current look with the face "neutral";
//   the cloth follows the chat's clothId when a chat is given.
// - InitRole(roleId, body, cloth, hair, face): explicit picture names under the
//   role's directory (a look picker's offer); every layer is loaded, so an
//   empty name fails and counts.
// - Recycle(): empties the preview (call it when it is reused or closed).
// Late results of an earlier InitRole or another role are dropped.
#include <string>

#include "model/ChapterChat.h"
#include "reader/RoleComponentBase.h"

class RoleSubComponent : public RoleComponentBase {
public:
    static constexpr float HEIGHT_SHARE = 0.89f;
    static constexpr float WIDTH_SHARE = 0.5166667f * 0.9f;

    explicit RoleSubComponent(gui::GComponent* node);
    ~RoleSubComponent() override;

    // The role shown; empty after Recycle.
    std::string roleId;

    void InitRole(const std::string& roleId, const ChapterChatPtr& chat);
    void InitRole(const std::string& roleId, const std::string& bodyRes, const std::string& clothRes,
                  const std::string& hairRes, const std::string& faceRes);
    void Recycle();

private:
    bool AcceptsLoad(const std::string& roleId, int tick) const override;
    void Adapative();
    void Begin(const std::string& roleId);
};
