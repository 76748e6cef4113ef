#pragma once
// A character's head icon for the message thread and the phone call: the
// four layers and the spinner are children of the component "role" inside
// the node's clipping mask "headIconMask" (the package item "ui://Read/RoleIcon"
// has that shape). Drawn from the icon cache (1000 entries).
//
// Use: InitRole(chat) draws the chat's role (the face from the chat, "neutral"
// when empty); Clear() empties it (call it when the row is reused or closed).
// Late results of an earlier InitRole or another role are dropped.
#include "model/ChapterChat.h"
#include "reader/RoleComponentBase.h"

class RoleIconComponent : public RoleComponentBase {
public:
    explicit RoleIconComponent(gui::GComponent* node);
    ~RoleIconComponent() override;

    // The line the icon is drawn for; null after Clear.
    ChapterChatPtr chat;

    void InitRole(const ChapterChatPtr& chat);
    void Clear();

private:
    bool AcceptsLoad(const std::string& roleId, int tick) const override;
};
