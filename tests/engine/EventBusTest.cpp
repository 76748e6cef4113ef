#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EventBus.h"
#include "support/TestEnv.h"

using namespace engine;

namespace {

struct Tick {
    int n = 0;
};
struct Other {};

class EventBusTest : public qmtest::EngineTest {
public:
    static EventBus& Bus() { return EventBus::Inst(); }
    std::vector<std::string> heard;
    int a = 0, b = 0, c = 0;  // owners
};

TEST_F(EventBusTest, DeliversAtOnceToHandlersOfTheTypeInRegistrationOrder) {
    Bus().Register<Tick>(&a, [&](const Tick& t) { heard.push_back("a" + std::to_string(t.n)); });
    Bus().Register<Other>(&b, [&](const Other&) { heard.push_back("other"); });
    Bus().Register<Tick>(&c, [&](const Tick& t) { heard.push_back("c" + std::to_string(t.n)); });
    Bus().Send(Tick{7});
    EXPECT_EQ(heard, (std::vector<std::string>{"a7", "c7"}));
    EXPECT_EQ(Bus().HandlerCount<Tick>(), 2u);
    EXPECT_EQ(Bus().HandlerCount<Other>(), 1u);
}

TEST_F(EventBusTest, UnregisterByTypeOrByOwner) {
    Bus().Register<Tick>(&a, [&](const Tick&) { heard.push_back("a tick"); });
    Bus().Register<Other>(&a, [&](const Other&) { heard.push_back("a other"); });
    Bus().Register<Tick>(&b, [&](const Tick&) { heard.push_back("b tick"); });
    Bus().Unregister<Tick>(&a);
    Bus().Send(Tick{});
    Bus().Send(Other{});
    EXPECT_EQ(heard, (std::vector<std::string>{"b tick", "a other"}));
    heard.clear();
    Bus().UnregisterAll(&a);
    Bus().Send(Other{});
    Bus().Send(Tick{});
    EXPECT_EQ(heard, (std::vector<std::string>{"b tick"}));
}

// Each case registers, unregisters or sends from inside a handler.
TEST_F(EventBusTest, ChangesMadeDuringDeliveryAreSafe) {
    struct Case {
        const char* name;
        std::function<void(EventBusTest&)> setUp;
        std::vector<std::string> firstSend, secondSend;
    };
    const std::vector<Case> cases = {
        {"a handler added during delivery waits for the next event",
         [](EventBusTest& t) {
             t.Bus().Register<Tick>(&t.a, [&t](const Tick&) {
                 t.heard.push_back("a");
                 t.Bus().Register<Tick>(&t.b, [&t](const Tick&) { t.heard.push_back("b"); });
             });
         },
         {"a"},
         {"a", "b"}},
        {"a handler removed during delivery is not called afterwards",
         [](EventBusTest& t) {
             t.Bus().Register<Tick>(&t.a, [&t](const Tick&) {
                 t.heard.push_back("a");
                 t.Bus().UnregisterAll(&t.b);
             });
             t.Bus().Register<Tick>(&t.b, [&t](const Tick&) { t.heard.push_back("b"); });
         },
         {"a"},
         {"a"}},
        {"a handler removing itself finishes its call",
         [](EventBusTest& t) {
             t.Bus().Register<Tick>(&t.a, [&t](const Tick&) {
                 t.Bus().Unregister<Tick>(&t.a);
                 t.heard.push_back("a after removing itself");
             });
             t.Bus().Register<Tick>(&t.b, [&t](const Tick&) { t.heard.push_back("b"); });
         },
         {"a after removing itself", "b"},
         {"b"}},
        {"a nested send is delivered whole before the outer one goes on",
         [](EventBusTest& t) {
             t.Bus().Register<Tick>(&t.a, [&t](const Tick& e) {
                 t.heard.push_back("a" + std::to_string(e.n));
                 if (e.n == 0) t.Bus().Send(Tick{1});
             });
             t.Bus().Register<Tick>(&t.b,
                                    [&t](const Tick& e) { t.heard.push_back("b" + std::to_string(e.n)); });
         },
         {"a0", "a1", "b1", "b0"},
         {"a0", "a1", "b1", "b0"}},
        {"a removal inside a nested send holds for the outer delivery",
         [](EventBusTest& t) {
             t.Bus().Register<Tick>(&t.a, [&t](const Tick& e) {
                 t.heard.push_back("a" + std::to_string(e.n));
                 if (e.n == 0) t.Bus().Send(Other{});
             });
             t.Bus().Register<Other>(&t.c, [&t](const Other&) { t.Bus().UnregisterAll(&t.b); });
             t.Bus().Register<Tick>(&t.b,
                                    [&t](const Tick& e) { t.heard.push_back("b" + std::to_string(e.n)); });
         },
         {"a0"},
         {"a0"}},
    };
    for (const Case& c : cases) {
        ResetEngineForTests();  // a fresh bus per case
        heard.clear();
        c.setUp(*this);
        Bus().Send(Tick{});
        EXPECT_EQ(heard, c.firstSend) << c.name;
        heard.clear();
        Bus().Send(Tick{});
        EXPECT_EQ(heard, c.secondSend) << c.name;
    }
}

}  // namespace
