/*
 * Puts a weather or light effect over the reading screen according to each chat's sceneEffect.
 * ClearEffect empties the layer when the effect differs from that of lastChat, and DoEffect loads
 * the new one and then records the chat. Clearing has to come first, because DoEffect overwrites
 * the lastChat it compares with.
 */
#include "reader/ReadEffectControl.h"

#include "engine/Log.h"
#include "gui/GComponent.h"
#include "gui/UIPackage.h"
#include "gui/UIPanel.h"
#include "story/ReadChapterConst.h"

namespace {
constexpr const char* EFFECT_PACKAGE = "Read";
}

void ReadEffectControl::Init() {
    auto* panel = Owner().GetComponent<gui::UIPanel>();
    ui = panel ? panel->ui() : nullptr;
    effectLayer = ui ? ui->GetChild<gui::GComponent>("effectLayer") : nullptr;
    // Only logged; clearing and adding test the layer again and skip their work without it.
    if (!effectLayer) engine::LogError("ReadEffectControl: the reading screen has no effectLayer");
}

void ReadEffectControl::OnDestroy() {
    // Expires the weak pointer held by loads under way, so their results are dropped.
    alive.reset();
}

std::string ReadEffectControl::EffectItem(int sceneEffect) {
    switch (sceneEffect) {
        case ReadChapterConst::SUNLIGHT:
            return "SceneEffectSunCom";
        case ReadChapterConst::RAIN:
            return "SceneEffectRainCom";
        case ReadChapterConst::SNOW:
            return "SceneEffectSnowCom";
        case ReadChapterConst::HUNDER_LIGHTNING:
            return "SceneEffectLightingCom";
        default:
            // An unknown effect gives an empty name, which LoadEffectCom answers with null at
            // once.
            return {};
    }
}

std::string ReadEffectControl::EffectLog(int sceneEffect) {
    switch (sceneEffect) {
        case ReadChapterConst::SUNLIGHT:
            return "阳光";
        case ReadChapterConst::RAIN:
            return "下雨";
        case ReadChapterConst::SNOW:
            return "下雪";
        case ReadChapterConst::HUNDER_LIGHTNING:
            return "雷电";
        default:
            return {};
    }
}

engine::Routine ReadEffectControl::ClearEffect(ChapterChatPtr chat) {
    if (chat && lastChat && chat->sceneEffect != lastChat->sceneEffect) ClearEffect();
    co_return;
}

void ReadEffectControl::ClearEffect() {
    engine::LogInfo("清除特效");
    if (!effectLayer) return;
    // Runs from the last child down, as each removal shifts the indexes of those after it.
    for (int i = effectLayer->NumChildren() - 1; i >= 0; --i) effectLayer->RemoveChildAt(i, true);
}

engine::Routine ReadEffectControl::DoEffect(ChapterChatPtr chat) {
    if (!chat || chat->sceneEffect == ReadChapterConst::NO_EFFECT ||
        (lastChat && lastChat->sceneEffect == chat->sceneEffect)) {
        // An unchanged effect keeps running and is not loaded a second time.
        lastChat = chat;
        co_return;
    }
    const std::string item = EffectItem(chat->sceneEffect);
    if (!item.empty()) engine::LogInfo(EffectLog(chat->sceneEffect));
    // Flag and result are shared with the callback, which may come later or, for an empty name,
    // before the wait begins.
    auto answered = std::make_shared<bool>(false);
    auto made = std::make_shared<std::shared_ptr<gui::GComponent>>();
    LoadEffectCom(item, [answered, made](std::shared_ptr<gui::GComponent> com) {
        *made = std::move(com);
        *answered = true;
    });
    engine::WaitUntil wait{[answered] { return *answered; }};
    co_await std::move(wait);
    if (*made && effectLayer) {
        (*made)->SetTouchable(false);
        effectLayer->AddChild(*made);
    }
    lastChat = chat;
}

void ReadEffectControl::LoadEffectCom(const std::string& url,
                                      std::function<void(std::shared_ptr<gui::GComponent>)> callback) {
    if (url.empty()) {
        if (callback) callback(nullptr);
        return;
    }
    std::weak_ptr<int> life = alive;
    gui::UIPackage::CreateObjectAsync(
        EFFECT_PACKAGE, url, [life, callback = std::move(callback)](std::shared_ptr<gui::GObject> obj) {
            // The cast below gives null if the object is no component, and DoEffect then adds
            // nothing.
            if (life.expired() || !callback) return;
            callback(std::dynamic_pointer_cast<gui::GComponent>(obj));
        });
}
