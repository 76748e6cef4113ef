#pragma once
// Vibrates the device for chats that ask for it (shockDuration 1, 2, 3).
#include "engine/GameObject.h"
#include "model/ChapterChat.h"

class ReadVibrateControl : public engine::Component {
public:
    virtual void Init() {}
    virtual void DoVibrate(const ChapterChatPtr& chat);
};
