#include "model/BaseMgr.h"

#include "engine/EventBus.h"
#include "model/AppEvents.h"

BaseMgr::~BaseMgr() {
    // Only tests destroy managers (singleton reset); the bus may already be gone.
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().UnregisterAll(this);
}

void BaseMgr::Init() {
    InitData();
    if (!isAddPrivateEvent) {
        auto& bus = engine::EventBus::Inst();
        bus.Register<GameReEnterEvent>(this, [this](const GameReEnterEvent& e) { OnGameReEnterEvent(e); });
        bus.Register<GameDataChangeEvent>(this,
                                          [this](const GameDataChangeEvent& e) { OnGameDataChangeEvent(e); });
        isAddPrivateEvent = true;
    }
    if (!isAddEvent) {
        AddEvent();
        isAddEvent = true;
    }
}
