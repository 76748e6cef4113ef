#pragma once
// The scene background of the reading screen ("bg") and the wardrobe
// backdrop behind the look picker and the cloakroom ("changeClothBg").
//
// Model: bg rests with its x at the centre (half the root's width); every
// movement is a sine-out tween of that x: a look-around pan (+500, to -500,
// back, 4 s, awaited), a turn to the speaker (+-200 in 0.5 s, not awaited) and
// the return to the centre (0.5 s, awaited). A new picture id loads through
// the one-entry background cache and keeps its aspect at bg's height; a
// failed load keeps the picture and the id (so it is not tried again).
//
// The directory and the roles come from the reader engine's own managers.
// A picture id that would leave "images/bg/" loads nothing. Destroying the
// screen stops bg's tweens and drops a load still under way.
#include <memory>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "model/ChapterChat.h"

namespace gui {
class GComponent;
class GImage;
class GLoader;
class GObject;
class GTweener;
}  // namespace gui
class NovelMgr;

class ReadBgControl : public engine::Component {
public:
    gui::GComponent* ui = nullptr;
    gui::GLoader* bg = nullptr;
    gui::GImage* changeClothBg = nullptr;
    std::optional<std::string> currentSceneBgId;
    int bgMoveOffset = 500;
    int roleMoveOffset = 200;

    virtual void Init();
    virtual engine::Routine LoadBgRes(ChapterChatPtr chat);
    virtual engine::Routine DoBgAnimation(ChapterChatPtr chat);
    void ShowBgTween(gui::GObject* object);
    void HideBgTween(gui::GObject* object);
    void BgTweenUpdate(gui::GTweener& tween);
    void OnDestroy() override;

    static constexpr const char* LOAD_FAILED_LOG = "加载背景图失败   ";

private:
    float Centre() const;
    // Tweens bg's x and reports whether it completed.
    std::shared_ptr<bool> MoveBg(float from, float to, float duration, float delay);
    ::NovelMgr& Novels() const;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};
