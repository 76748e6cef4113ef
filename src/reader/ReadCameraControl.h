#pragma once
// The reading screen's camera: a near-scene chat after a far one plays the
// root's "near_scene_anim" with the two character slots' near transitions
// ("near_left" for the left slot; "near_right" for the right one, or
// "near_left" when the story's overTurn is 1, its figures being mirrored);
// before a chat whose distance differs from a non-zero last one the three play
// backwards. Both moves are awaited. The story comes from the reader engine's
// own manager.
#include <functional>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "model/ChapterChat.h"

namespace gui {
class GComponent;
class Transition;
}  // namespace gui

class ReadCameraControl : public engine::Component {
public:
    gui::GComponent* ui = nullptr;
    ChapterChatPtr lastChat;
    gui::Transition* bgAnim = nullptr;
    gui::Transition* leftRoleNearAnim = nullptr;
    gui::Transition* rightRoleNearAnim = nullptr;

    virtual void Init();
    virtual engine::Routine DoCameraAnim(ChapterChatPtr chat);
    virtual engine::Routine ClearCameraAnim(ChapterChatPtr chat);
    void Play(std::function<void()> callback);
    void PlayReverse(std::function<void()> callback);

private:
    // "near_right", or "near_left" for the mirrored figures of an overturned story.
    void PickRightNearAnim();
};
