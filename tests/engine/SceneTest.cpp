#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DelayedCall.h"
#include "engine/EventBus.h"
#include "engine/GameObject.h"
#include "engine/Loop.h"
#include "engine/Routine.h"
#include "support/TestEnv.h"

using namespace engine;

namespace {

std::vector<std::string> journal;

// Records every hook it receives as "<tag>.<Hook>".
class Recorder : public Component {
public:
    explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
    void Awake() override { journal.push_back(tag_ + ".Awake"); }
    void Start() override { journal.push_back(tag_ + ".Start"); }
    void Update() override { journal.push_back(tag_ + ".Update"); }
    void OnApplicationPause(bool paused) override {
        journal.push_back(tag_ + (paused ? ".Pause" : ".Resume"));
    }
    void OnDestroy() override { journal.push_back(tag_ + ".OnDestroy"); }

private:
    std::string tag_;
};

// On its creation hook makes one more object, which must still wake before any start hook.
class Spawner : public Recorder {
public:
    Spawner() : Recorder("spawner") {}
    void Awake() override {
        Recorder::Awake();
        Scene::Create("child")->AddComponent<Recorder>("child");
    }
};

class SceneTest : public qmtest::EngineTest {
protected:
    void SetUp() override { journal.clear(); }
    std::vector<std::string> Take() { return std::exchange(journal, {}); }
};

TEST_F(SceneTest, EveryCreationHookRunsBeforeAnyStartHookAcrossObjects) {
    Scene::Create("a")->AddComponent<Recorder>("a");
    GameObject* b = Scene::Create("b");
    b->AddComponent<Recorder>("b1");
    b->AddComponent<Spawner>();
    RunFrames(1);
    const std::vector<std::string> want = {"a.Awake",  "b1.Awake",  "spawner.Awake",  "child.Awake",
                                           "a.Start",  "b1.Start",  "spawner.Start",  "child.Start",
                                           "a.Update", "b1.Update", "spawner.Update", "child.Update"};
    EXPECT_EQ(Take(), want);
    RunFrames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Update", "b1.Update", "spawner.Update", "child.Update"}));
}

TEST_F(SceneTest, ObjectCreatedDuringUpdateStartsNextFrame) {
    struct Maker : Component {
        void Update() override {
            if (!made) Scene::Create("late")->AddComponent<Recorder>("late");
            made = true;
        }
        bool made = false;
    };
    Scene::Create("maker")->AddComponent<Maker>();
    RunFrames(1);
    EXPECT_TRUE(Take().empty());
    RunFrames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"late.Awake", "late.Start", "late.Update"}));
}

TEST_F(SceneTest, InactiveObjectWaitsForItsHooksUntilActivated) {
    GameObject* o = Scene::Create("sleeper");
    o->AddComponent<Recorder>("s");
    o->SetActive(false);
    RunFrames(3);
    EXPECT_TRUE(Take().empty());
    o->SetActive(true);
    RunFrames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"s.Awake", "s.Start", "s.Update"}));
    o->SetActive(false);
    RunFrames(1);
    EXPECT_TRUE(Take().empty());
}

// The regression this guards: a component destroying its own object and then
// still touching itself in the same callback, and later phases of the frame
// still finding it alive.
TEST_F(SceneTest, DestructionTakesEffectAtEndOfFrameWhileCallbackStillRuns) {
    struct SelfDestroyer : Component {
        void Update() override {
            Scene::Destroy(&Owner());
            after = Owner().Name() + " still here";  // must be safe: removal is deferred
            journal.push_back("Update done");
        }
        void OnDestroy() override { journal.push_back("OnDestroy:" + after); }
        std::string after;
    };
    GameObject* o = Scene::Create("doomed");
    o->AddComponent<SelfDestroyer>();
    bool delayedRan = false;
    RunFrames(1);  // hooks run; it destroys itself in this frame's Update
    EXPECT_EQ(Scene::Find("doomed"), nullptr) << "gone at the end of the frame";
    EXPECT_EQ(Take(), (std::vector<std::string>{"Update done", "OnDestroy:doomed still here"}));

    // Later phases of the destroying frame still see the object, marked.
    GameObject* p = Scene::Create("marked");
    p->AddComponent<Recorder>("m");
    RunFrames(1);
    Take();
    bool sawMarked = false;
    int hook = 0;
    hook = Loop::Inst().AddFrameHook([&] {
        // Frame hooks run after delayed calls: the object is marked, not yet gone.
        sawMarked = Scene::Find("marked") == nullptr && p->Destroyed();
        Loop::Inst().RemoveFrameHook(hook);
    });
    DelayedCalls::Call(p, 0, [&] {
        Scene::Destroy(p);
        delayedRan = true;
    });
    RunFrames(1);
    EXPECT_TRUE(delayedRan);
    EXPECT_TRUE(sawMarked);
    EXPECT_EQ(Take(), (std::vector<std::string>{"m.Update", "m.OnDestroy"}));
    EXPECT_TRUE(Scene::Objects().empty());
}

TEST_F(SceneTest, DestroyedObjectGetsNoFurtherUpdatesInItsFrame) {
    struct Killer : Component {
        void Update() override { Scene::Destroy(target); }
        GameObject* target = nullptr;
    };
    GameObject* killer = Scene::Create("killer");
    GameObject* victim = Scene::Create("victim");
    victim->AddComponent<Recorder>("v");
    RunFrames(1);
    Take();
    killer->AddComponent<Killer>()->target = victim;
    RunFrames(1);
    // The killer's hooks run this frame, it updates first, then the victim's update is skipped.
    EXPECT_EQ(Take(), (std::vector<std::string>{"v.OnDestroy"}));
}

TEST_F(SceneTest, DestructionStopsOwnersRoutinesDelayedCallsAndHandlers) {
    struct Busy : Component {};
    struct Ping {};
    GameObject* o = Scene::Create("busy");
    Busy* c = o->AddComponent<Busy>();
    int ticks = 0, calls = 0, pings = 0;
    auto loop = [](int& t) -> Routine {
        for (;;) {
            ++t;
            co_await NextFrame{};
        }
    };
    Routines::Start(o, loop(ticks));
    Routines::Start(c, loop(ticks));
    DelayedCalls::Call(c, 1.0, [&] { ++calls; });
    DelayedCalls::Call(o, 1.0, [&] { ++calls; });
    EventBus::Inst().Register<Ping>(c, [&](const Ping&) { ++pings; });
    RunFrames(1);
    Scene::Destroy(o);
    RunFrames(120);
    EventBus::Inst().Send(Ping{});
    // Each of the two: its first step at start, one in frame 1, one in the destroying frame.
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pings, 0);
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(SceneTest, DestructionHookMayDestroyOthersInTheSameFrame) {
    struct Chain : Recorder {
        using Recorder::Recorder;
        void OnDestroy() override {
            Recorder::OnDestroy();
            if (next) Scene::Destroy(next);
        }
        GameObject* next = nullptr;
    };
    GameObject* first = Scene::Create("first");
    GameObject* second = Scene::Create("second");
    first->AddComponent<Chain>("first")->next = second;
    second->AddComponent<Chain>("second");
    RunFrames(1);
    Take();
    Scene::Destroy(first);
    RunFrames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"second.Update", "first.OnDestroy", "second.OnDestroy"}));
    EXPECT_TRUE(Scene::Objects().empty());
}

TEST_F(SceneTest, LoadKeepsOnlyObjectsAskedToSurvive) {
    GameObject* kept = Scene::Create("kept");
    kept->AddComponent<Recorder>("kept");
    kept->DontDestroyOnLoad();
    Scene::Create("dropped")->AddComponent<Recorder>("dropped");
    RunFrames(1);
    Take();
    Scene::Load();
    RunFrames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"kept.Update", "dropped.OnDestroy"}));
    ASSERT_EQ(Scene::Objects().size(), 1u);
    EXPECT_EQ(Scene::Objects()[0], kept);
    EXPECT_EQ(Scene::Find("kept"), kept);
}

TEST_F(SceneTest, PauseAndResumeReachActiveObjectsOnce) {
    Scene::Create("a")->AddComponent<Recorder>("a");
    GameObject* off = Scene::Create("off");
    off->AddComponent<Recorder>("off");
    RunFrames(1);
    off->SetActive(false);
    Take();
    Loop::Inst().SetPaused(true);
    Loop::Inst().SetPaused(true);  // no second notification for the same state
    Loop::Inst().SetPaused(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Pause", "a.Resume"}));
}

TEST_F(SceneTest, DestroyOfUnknownObjectIsIgnoredWithAWarning) {
    GameObject stray("stray");
    Scene::Destroy(&stray);
    Scene::Destroy(nullptr);
    RunFrames(1);
    EXPECT_FALSE(stray.Destroyed());
    EXPECT_TRUE(env.Log().Contains(LogLevel::Warning, "not in the scene"));
}

}  // namespace
