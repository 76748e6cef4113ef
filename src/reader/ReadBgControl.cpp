/*
 * Loads the scene picture for a chat, moves it, and fades the wardrobe backdrop in and out.
 * LoadBgRes chooses between backdrop and scene and waits for a new picture to load or fail;
 * DoBgAnimation then moves bg's x through MoveBg, whose shared flag tells the waiting routine that
 * a tween completed. currentSceneBgId is what spares a repeated load, and alive is what lets a
 * late load answer be ignored after OnDestroy.
 */
#include "reader/ReadBgControl.h"

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/GImage.h"
#include "gui/GLoader.h"
#include "gui/GTween.h"
#include "gui/NTexture.h"
#include "gui/UIPanel.h"
#include "model/ReadEvents.h"
#include "reader/ReadMainControl.h"
#include "storage/NovelResCacheMgr.h"
#include "story/NovelMgr.h"
#include "story/ReadChapterConst.h"
#include "story/RoleMgr.h"
#include "story/StoryFiles.h"

namespace {

constexpr float WARDROBE_FADE = 0.5f;
constexpr float TURN_SECONDS = 0.5f;

// Chats of these types leave bg where it stands: DoBgAnimation neither pans nor recentres for
// them.
bool NeverMoves(int chatType) {
    return chatType == ReadChapterConst::CHAT_TYPE_ROLE || chatType == ReadChapterConst::CHAT_TYPE_PHONE ||
           chatType == ReadChapterConst::CHAT_TYPE_MESSAGE;
}

}  // namespace

void ReadBgControl::Init() {
    auto* panel = Owner().GetComponent<gui::UIPanel>();
    ui = panel ? panel->ui() : nullptr;
    if (!ui) {
        engine::LogError("ReadBgControl: the reading screen has no UI");
        return;
    }
    bg = ui->GetChild<gui::GLoader>("bg");
    changeClothBg = ui->GetChild<gui::GImage>("changeClothBg");
    if (bg) bg->SetX(Centre());
    // The width follows from the fixed height: a 1000 by 500 texture at height 800 becomes 1600
    // wide. The height test keeps the division from dividing by zero.
    if (changeClothBg && changeClothBg->Texture() && changeClothBg->Texture()->Height() > 0) {
        const auto& texture = *changeClothBg->Texture();
        changeClothBg->SetWidth(static_cast<float>(texture.Width()) * changeClothBg->Height() /
                                static_cast<float>(texture.Height()));
    }
    auto& bus = engine::EventBus::Inst();
    bus.Register<ReadClothRoomViewOpenEvent>(
        this, [this](const ReadClothRoomViewOpenEvent&) { ShowBgTween(changeClothBg); });
    bus.Register<ReadClothRoomViewCloseEvent>(
        this, [this](const ReadClothRoomViewCloseEvent&) { HideBgTween(changeClothBg); });
}

void ReadBgControl::OnDestroy() {
    auto& bus = engine::EventBus::Inst();
    bus.Unregister<ReadClothRoomViewOpenEvent>(this);
    bus.Unregister<ReadClothRoomViewCloseEvent>(this);
    // From here on a load answer finds its weak pointer expired and touches no member.
    alive.reset();
    if (bg) {
        gui::GTween::Kill(bg);
        bg->SetTexture(nullptr);
    }
    if (changeClothBg) gui::GTween::Kill(changeClothBg);
}

float ReadBgControl::Centre() const {
    return ui ? ui->Width() / 2 : 0;
}

::NovelMgr& ReadBgControl::Novels() const {
    // The member NovelMgr of the engine component has the same name as the class, hence the
    // qualified return type. Without the component, or before its manager is set, the shared
    // instance answers.
    auto* engine = const_cast<ReadBgControl*>(this)->Owner().GetComponent<ReadMainControl>();
    return engine && engine->NovelMgr ? *engine->NovelMgr : NovelMgr::Inst();
}

engine::Routine ReadBgControl::LoadBgRes(ChapterChatPtr chat) {
    if (!chat) co_return;
    if (chat->chatType == ReadChapterConst::CHAT_TYPE_ROLE) {
        // The scene picture and its id stay untouched under the backdrop, so returning to a chat
        // with the same id needs no load.
        ShowBgTween(changeClothBg);
        co_return;
    }
    HideBgTween(changeClothBg);
    if (currentSceneBgId && *currentSceneBgId == chat->sceneBgId) co_return;
    // The id is recorded before the load and even when it is empty. The sequence a, empty, a
    // therefore requests a twice, while a, a requests it once.
    currentSceneBgId = chat->sceneBgId;
    if (chat->sceneBgId.empty() || !bg) co_return;
    const std::string path = Novels().GetResDir() + "images/bg/" + chat->sceneBgId;
    // The id comes from story data and becomes part of a file path, so it is checked before the
    // loader sees it. The path built above serves only the log in this case.
    if (!StoryFiles::IsSafePathPart(chat->sceneBgId)) {
        engine::LogError(std::string(LOAD_FAILED_LOG) + path);
        co_return;
    }
    auto answered = std::make_shared<bool>(false);
    std::weak_ptr<int> life = alive;
    NovelResCacheMgr::Ins().LoadNovelBgResAsync(
        path,
        [this, life, answered](ResCacheMgrBase::Texture texture) {
            *answered = true;
            // The wait is released before this test, so the routine ends even when the picture is
            // dropped. A texture without height is refused because the width below divides by it.
            if (life.expired() || !bg || bg->IsDisposed() || !texture || texture->Height() <= 0) return;
            bg->SetTexture(texture);
            bg->SetWidth(static_cast<float>(texture->Width()) * bg->Height() /
                         static_cast<float>(texture->Height()));
        },
        [path, answered] {
            *answered = true;
            engine::LogError(std::string(LOAD_FAILED_LOG) + path);
        });
    engine::WaitUntil wait{[answered] { return *answered; }};
    co_await std::move(wait);
}

std::shared_ptr<bool> ReadBgControl::MoveBg(float from, float to, float duration, float delay) {
    auto done = std::make_shared<bool>(false);
    gui::GTween::To(from, to, duration)
        ->SetTarget(bg)
        ->SetEase(gui::EaseType::SineOut)
        ->SetDelay(delay)
        ->OnUpdate([this](gui::GTweener& tween) { BgTweenUpdate(tween); })
        ->OnComplete([this, done](gui::GTweener& tween) {
            BgTweenUpdate(tween);
            *done = true;
        });
    return done;
}

void ReadBgControl::BgTweenUpdate(gui::GTweener& tween) {
    if (bg) bg->SetX(tween.Value().x);
}

engine::Routine ReadBgControl::DoBgAnimation(ChapterChatPtr chat) {
    if (!chat || !bg || NeverMoves(chat->chatType)) co_return;
    const float centre = Centre();
    const auto offset = static_cast<float>(bgMoveOffset);
    if (chat->sceneBgAround == ReadChapterConst::SCENE_BG_AROUND_TRUE) {
        // Older tweens are killed before x is set, or they would pull the picture away from the
        // centre again.
        gui::GTween::Kill(bg);
        bg->SetX(centre);
        // All three tweens are created now and follow one another through their delays: 0 to 1 s,
        // 1 to 3 s, 3 to 4 s. With a root 1000 wide, x goes from 500 to 1000, then to 0 and back
        // to 500. Only the last one is awaited.
        MoveBg(centre, centre + offset, 1, 0);
        MoveBg(centre + offset, centre - offset, 2, 1);
        std::shared_ptr<bool> last = MoveBg(centre - offset, centre, 1, 3);
        engine::WaitUntil wait{[last] { return *last; }};
        co_await std::move(wait);
        co_return;
    }
    if (chat->chatType == ReadChapterConst::CHAT_TYPE_DIALOG && !chat->roleId.empty()) {
        // A spoken line without the motion flag keeps the current position; it does not return to
        // the centre.
        if (chat->sceneBgMotion != ReadChapterConst::SCENE_BG_MOTION_TRUE) co_return;
        const float turn = static_cast<float>(roleMoveOffset);
        // For a speaker on the left the picture shifts right, and the other way round: with the
        // centre at 500, x ends at 700 or 300.
        const float target = RoleMgr::IsLeftRole(chat->roleId) ? centre + turn : centre - turn;
        gui::GTween::Kill(bg);
        // Starting from the current x makes a turn that interrupts another movement go on without
        // a jump.
        MoveBg(bg->X(), target, TURN_SECONDS, 0);
        co_return;
    }
    // Reached by the remaining chat types and by dialog lines without a role. At the centre there
    // is nothing to move, which saves the half-second wait.
    if (bg->X() == centre) co_return;
    gui::GTween::Kill(bg);
    std::shared_ptr<bool> back = MoveBg(bg->X(), centre, TURN_SECONDS, 0);
    engine::WaitUntil wait{[back] { return *back; }};
    co_await std::move(wait);
}

void ReadBgControl::ShowBgTween(gui::GObject* object) {
    if (!object) return;
    // A fade still running on the object is stopped first, so that two tweens do not drive the
    // same alpha.
    gui::GTween::Kill(object);
    object->TweenFade(1, WARDROBE_FADE)->SetEase(gui::EaseType::SineIn);
}

void ReadBgControl::HideBgTween(gui::GObject* object) {
    // LoadBgRes calls this for each chat that is not a role chat, so an already transparent
    // backdrop returns early instead of starting a tween every time.
    if (!object || object->Alpha() == 0) return;
    gui::GTween::Kill(object);
    object->TweenFade(0, WARDROBE_FADE)->SetEase(gui::EaseType::SineIn);
}
