/*
 * Plays the near-scene transitions forwards or backwards as the chat distance changes.
 * ClearCameraAnim compares the coming chat with lastChat and undoes the near view; DoCameraAnim
 * then stores the chat and plays the approach. That order matters, because DoCameraAnim overwrites
 * the value ClearCameraAnim needs. For far, near, near, far the approach plays once, at the second
 * chat, and is reversed before the fourth.
 */
#include "reader/ReadCameraControl.h"

#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/Transition.h"
#include "gui/UIPanel.h"
#include "reader/ReadMainControl.h"
#include "story/NovelMgr.h"
#include "story/ReadChapterConst.h"

void ReadCameraControl::Init() {
    auto* panel = Owner().GetComponent<gui::UIPanel>();
    ui = panel ? panel->ui() : nullptr;
    if (!ui) {
        engine::LogError("ReadCameraControl: the reading screen has no UI");
        return;
    }
    bgAnim = ui->GetTransition("near_scene_anim");
    auto* left = ui->GetChild<gui::GComponent>("leftRole");
    leftRoleNearAnim = left ? left->GetTransition("near_left") : nullptr;
    PickRightNearAnim();
    if (!bgAnim || !leftRoleNearAnim || !rightRoleNearAnim)
        engine::LogError("ReadCameraControl: the reading screen lacks its near transitions");
}

void ReadCameraControl::PickRightNearAnim() {
    auto* engine = Owner().GetComponent<ReadMainControl>();
    const ::NovelMgr& novels = engine && engine->NovelMgr ? *engine->NovelMgr : NovelMgr::Inst();
    const bool overTurn = novels.GetCurrentNovel() && novels.GetCurrentNovel()->overTurn == 1;
    auto* right = ui ? ui->GetChild<gui::GComponent>("rightRole") : nullptr;
    // The field changes only when a transition was found, so a failed lookup keeps the earlier
    // choice.
    if (gui::Transition* picked =
            right ? right->GetTransition(overTurn ? "near_left" : "near_right") : nullptr)
        rightRoleNearAnim = picked;
}

void ReadCameraControl::Play(std::function<void()> callback) {
    // The engine binds its story manager after the controllers' Init: ask it now.
    PickRightNearAnim();
    // The three transitions start together, but only the background one reports the end. Without
    // it the callback runs at once, since DoCameraAnim would otherwise wait forever.
    if (leftRoleNearAnim) leftRoleNearAnim->Play();
    if (rightRoleNearAnim) rightRoleNearAnim->Play();
    if (bgAnim)
        bgAnim->Play(std::move(callback));
    else if (callback)
        callback();
}

void ReadCameraControl::PlayReverse(std::function<void()> callback) {
    // The right transition is not picked again here, so the one that Play last started is the one
    // that runs backwards.
    if (leftRoleNearAnim) leftRoleNearAnim->PlayReverse();
    if (rightRoleNearAnim) rightRoleNearAnim->PlayReverse();
    if (bgAnim)
        bgAnim->PlayReverse(std::move(callback));
    else if (callback)
        callback();
}

engine::Routine ReadCameraControl::ClearCameraAnim(ChapterChatPtr chat) {
    // The first chat has no predecessor and so nothing to undo. lastChat is only read here.
    if (!lastChat || !chat) co_return;
    if (lastChat->sceneChatDistance == ReadChapterConst::FAR_SCENE_CHAT ||
        lastChat->sceneChatDistance == chat->sceneChatDistance)
        co_return;
    auto done = std::make_shared<bool>(false);
    PlayReverse([done] { *done = true; });
    engine::WaitUntil wait{[done] { return *done; }};
    co_await std::move(wait);
}

engine::Routine ReadCameraControl::DoCameraAnim(ChapterChatPtr chat) {
    // The previous chat is saved before the field is overwritten, and the field is updated even
    // when no transition follows, so the next comparison sees the latest chat.
    const ChapterChatPtr last = lastChat;
    lastChat = chat;
    if (!chat || chat->sceneChatDistance != ReadChapterConst::NEAR_SCENE_CHAT) co_return;
    if (last && last->sceneChatDistance == ReadChapterConst::NEAR_SCENE_CHAT) co_return;
    auto done = std::make_shared<bool>(false);
    Play([done] { *done = true; });
    engine::WaitUntil wait{[done] { return *done; }};
    co_await std::move(wait);
}
