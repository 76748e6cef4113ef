/*
 * Runs a manager's start-up through a small subclass that counts the hooks reaching it. Repeated
 * Init calls must run the data hook each time but set up the event hooks once, which the first
 * test confirms by sending real events on the bus and reading the counters. The second test sends
 * an event with no Init before it and expects no reaction.
 */
#include <gtest/gtest.h>

#include "engine/EventBus.h"
#include "engine/Singleton.h"
#include "model/AppEvents.h"
#include "model/BaseMgr.h"
#include "support/TestEnv.h"

namespace {

class CountingMgr : public engine::Singleton<CountingMgr>, public BaseMgr {
public:
    int initData = 0, addEvent = 0, dataChanges = 0, reEnters = 0;
    bool lastIsReEnter = false;

protected:
    void InitData() override { ++initData; }
    void AddEvent() override { ++addEvent; }
    void OnGameDataChangeEvent(const GameDataChangeEvent& info) override {
        ++dataChanges;
        lastIsReEnter = info.isReEnter;
    }
    void OnGameReEnterEvent(const GameReEnterEvent&) override { ++reEnters; }

private:
    friend class engine::Singleton<CountingMgr>;
    CountingMgr() = default;
};

class BaseMgrTest : public qmtest::EngineTest {};

TEST_F(BaseMgrTest, RepeatedInitReRunsOnlyTheDataHook) {
    auto& mgr = CountingMgr::Inst();
    for (int run = 1; run <= 3; ++run) {
        // The call goes through the base type, so the counters show the base's own Init reaching
        // the overrides.
        static_cast<BaseMgr&>(mgr).Init();
        EXPECT_EQ(mgr.initData, run);
        EXPECT_EQ(mgr.addEvent, 1);
    }
    EXPECT_TRUE(mgr.isAddEvent);
    EXPECT_TRUE(mgr.isAddPrivateEvent);
    // The private hooks were registered once, so each event is heard once.
    EXPECT_EQ(engine::EventBus::Inst().HandlerCount<GameReEnterEvent>(), 1u);
    engine::EventBus::Inst().Send(GameReEnterEvent{});
    // The flag starts false and true is sent, so the last check proves that the event's content
    // arrived.
    engine::EventBus::Inst().Send(GameDataChangeEvent{true});
    EXPECT_EQ(mgr.reEnters, 1);
    EXPECT_EQ(mgr.dataChanges, 1);
    EXPECT_TRUE(mgr.lastIsReEnter);
}

TEST_F(BaseMgrTest, AManagerNeverInitialisedHearsNothing) {
    auto& mgr = CountingMgr::Inst();
    engine::EventBus::Inst().Send(GameReEnterEvent{});
    EXPECT_EQ(mgr.reEnters, 0);
    EXPECT_EQ(mgr.initData, 0);
}

}  // namespace
