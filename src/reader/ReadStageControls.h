#pragma once
// The reading screen's other controllers in their plain form, so the screen
// carries all fifteen: each stage step ends at once (background, weather,
// characters, camera), and the top bar, hint, pay banner, cloakroom entry,
// auto play, free-ticket box and debug overlay do nothing yet.
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "model/ChapterChat.h"

class ReadBgControl : public engine::Component {
public:
    void Init() {}
    engine::Routine LoadBgRes(ChapterChatPtr chat);
    engine::Routine DoBgAnimation(ChapterChatPtr chat);
};

class ReadRoleControl : public engine::Component {
public:
    void Init() {}
    engine::Routine LoadRole(ChapterChatPtr chat);
    engine::Routine ClearRole(ChapterChatPtr chat);
};

class ReadCameraControl : public engine::Component {
public:
    void Init() {}
    engine::Routine DoCameraAnim(ChapterChatPtr chat);
    engine::Routine ClearCameraAnim(ChapterChatPtr chat);
};

class ReadEffectControl : public engine::Component {
public:
    void Init() {}
    engine::Routine DoEffect(ChapterChatPtr chat);
    engine::Routine ClearEffect(ChapterChatPtr chat);
};

class ReadTipControl : public engine::Component {
public:
    void Init() {}
};

class ReadGmControl : public engine::Component {
public:
    void Init() {}
};

class ReadClothRoomControl : public engine::Component {
public:
    void Init() {}
};

class ReadTopUIControl : public engine::Component {
public:
    void Init() {}
};

class ReadAutoClickControl : public engine::Component {
public:
    void Init() {}
};

class ReadPayToastControl : public engine::Component {
public:
    void Init() {}
};

class ReadTicketRewardControl : public engine::Component {
public:
    void Init() {}
};
