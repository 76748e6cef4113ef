#pragma once
// The weather over the scene: a chat's sceneEffect 1-4 adds the matching
// self-animating item of the "Read" package to "effectLayer"; the effect stays
// while the following chats carry the same value and is disposed before a
// chat with another value is staged. Other values show nothing.
#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "model/ChapterChat.h"

namespace gui {
class GComponent;
}

class ReadEffectControl : public engine::Component {
public:
    gui::GComponent* ui = nullptr;
    ChapterChatPtr lastChat;
    gui::GComponent* effectLayer = nullptr;

    virtual void Init();
    virtual engine::Routine DoEffect(ChapterChatPtr chat);
    virtual engine::Routine ClearEffect(ChapterChatPtr chat);
    // Disposes every effect on the layer.
    void ClearEffect();
    void LoadEffectCom(const std::string& url,
                       std::function<void(std::shared_ptr<gui::GComponent>)> callback);
    void AddEvent() {}
    void RemoveEvent() {}
    void OnDestroy() override;

    // The package item and the log line of an effect value; empty for none.
    static std::string EffectItem(int sceneEffect);
    static std::string EffectLog(int sceneEffect);

private:
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};
