#pragma once
// The reading screen's other controllers in their plain form, so the screen
// carries all fifteen: each stage step ends at once (background, weather,
// characters, camera), and the top bar, hint, pay banner, cloakroom entry,
// free-ticket box and debug overlay do nothing yet. Their
// operations are virtual, so the fuller controllers (and tests) replace them.
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "model/ChapterChat.h"

class ReadBgControl : public engine::Component {
public:
    virtual void Init() {}
    virtual engine::Routine LoadBgRes(ChapterChatPtr chat);
    virtual engine::Routine DoBgAnimation(ChapterChatPtr chat);
};

class ReadRoleControl : public engine::Component {
public:
    virtual void Init() {}
    virtual engine::Routine LoadRole(ChapterChatPtr chat);
    virtual engine::Routine ClearRole(ChapterChatPtr chat);
};

class ReadCameraControl : public engine::Component {
public:
    virtual void Init() {}
    virtual engine::Routine DoCameraAnim(ChapterChatPtr chat);
    virtual engine::Routine ClearCameraAnim(ChapterChatPtr chat);
};

class ReadEffectControl : public engine::Component {
public:
    virtual void Init() {}
    virtual engine::Routine DoEffect(ChapterChatPtr chat);
    virtual engine::Routine ClearEffect(ChapterChatPtr chat);
};

class ReadTipControl : public engine::Component {
public:
    virtual void Init() {}
};

class ReadGmControl : public engine::Component {
public:
    virtual void Init() {}
};

class ReadClothRoomControl : public engine::Component {
public:
    virtual void Init() {}
};

class ReadTopUIControl : public engine::Component {
public:
    virtual void Init() {}
};

class ReadPayToastControl : public engine::Component {
public:
    virtual void Init() {}
};

class ReadTicketRewardControl : public engine::Component {
public:
    virtual void Init() {}
};
