#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Loop.h"
#include "engine/MainQueue.h"
#include "engine/Worker.h"
#include "support/TestEnv.h"

using namespace engine;

namespace {

using WorkerTest = qmtest::EngineTest;

// Waits (bounded) until a worker has handed its result to the main queue, so
// the test then needs exactly one frame whatever the machine's load.
bool AwaitPost() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (MainQueue::Pending() == 0) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST_F(WorkerTest, ResultArrivesOnTheMainThreadInAFrame) {
    const auto mainThread = std::this_thread::get_id();
    std::atomic<std::thread::id> workThread{};
    std::thread::id doneThread{};
    std::string result;
    Worker::Run<std::string>(
        [&] {
            workThread = std::this_thread::get_id();
            return std::string("parsed");
        },
        [&](std::string r) {
            doneThread = std::this_thread::get_id();
            result = std::move(r);
        });
    EXPECT_TRUE(result.empty()) << "never delivered inside the starting call";
    ASSERT_TRUE(AwaitPost());
    EXPECT_TRUE(result.empty()) << "only the loop delivers";
    RunFrames(1);
    EXPECT_EQ(result, "parsed");
    EXPECT_EQ(doneThread, mainThread);
    EXPECT_NE(workThread.load(), mainThread);
    EXPECT_EQ(Worker::Running(), 0);
}

TEST_F(WorkerTest, ResultForADestroyedOwnerIsDropped) {
    auto owner = std::make_shared<int>(0);
    std::atomic<bool> release{false};
    bool delivered = false;
    Worker::Run<int>(
        [&] {
            while (!release) std::this_thread::yield();
            return 1;
        },
        [&](int) { delivered = true; }, owner);
    owner.reset();
    release = true;
    ASSERT_TRUE(AwaitPost());
    RunFrames(1);
    EXPECT_EQ(Worker::Running(), 0);
    EXPECT_FALSE(delivered);
}

TEST_F(WorkerTest, DeliveryDroppedByAQueueClearStillCountsAsFinished) {
    bool delivered = false;
    Worker::Run<int>([] { return 1; }, [&](int) { delivered = true; });
    EXPECT_EQ(Worker::Running(), 1);
    ASSERT_TRUE(AwaitPost());
    MainQueue::Clear();
    EXPECT_EQ(Worker::Running(), 0);
    RunFrames(1);
    EXPECT_FALSE(delivered);
}

TEST_F(WorkerTest, ProgressSlotHoldsTheLatestValueWritten) {
    auto slot = std::make_shared<ProgressSlot>();
    std::atomic<bool> go{false};
    std::atomic<bool> workDone{false};
    std::vector<float> seen;
    bool finished = false;
    Worker::Run<bool>(
        [slot, &go, &workDone] {
            while (!go) std::this_thread::yield();
            for (int i = 1; i <= 1000; ++i) slot->Store(i / 1000.0f);
            workDone = true;
            return true;
        },
        [&](bool) { finished = true; });
    EXPECT_EQ(slot->Load(), 0.0f);
    go = true;
    // The main thread reads while the worker writes; only changes are kept.
    while (!workDone) {
        const float v = slot->Load();
        if (seen.empty() || seen.back() != v) seen.push_back(v);
    }
    ASSERT_TRUE(AwaitPost());
    RunFrames(1);
    EXPECT_TRUE(finished);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]) << "values only move forward";
    EXPECT_EQ(slot->Load(), 1.0f);
}

// A task's progress handler is called on the main thread only: the worker
// gets the slot, never the handler. A worker that waits for each number to be
// handed over sees every one of them arrive, in order, before the result.
TEST_F(WorkerTest, ProgressReachesItsHandlerOnTheMainThreadInOrderBeforeTheResult) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> seen;
    auto handed = std::make_shared<std::atomic<int>>(0);
    bool offMain = false;
    Worker::RunWithProgress<int>(
        [handed](ProgressSlot& slot) {
            for (int i = 0; i <= 4; ++i) {
                slot.Store(i / 4.0f);
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (handed->load() <= i && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::yield();
            }
            return 7;
        },
        [&](float p) {
            offMain |= std::this_thread::get_id() != mainThread;
            seen.push_back(std::to_string(p).substr(0, 4));
            handed->fetch_add(1);
        },
        [&](int r) { seen.push_back("done " + std::to_string(r)); });
    EXPECT_TRUE(seen.empty()) << "nothing inside the starting call";
    ASSERT_TRUE(env.RunUntil([&] { return !seen.empty() && seen.back() == "done 7"; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"0.00", "0.25", "0.50", "0.75", "1.00", "done 7"}));
    EXPECT_FALSE(offMain);
}

// Every stored number used to be queued for the main thread one by one: an
// extraction of 20,000 files queued 20,000 calls into a single frame.
TEST_F(WorkerTest, ManyStoresBetweenTwoFramesCostOneHandOverOfTheLatestNumber) {
    constexpr int STORES = 20000;
    std::atomic<bool> workDone{false};
    std::vector<std::string> seen;
    Worker::RunWithProgress<int>(
        [&workDone](ProgressSlot& slot) {
            for (int i = 1; i <= STORES; ++i) slot.Store(static_cast<float>(i) / STORES);
            workDone = true;
            return 7;
        },
        [&](float p) { seen.push_back(std::to_string(p).substr(0, 4)); },
        [&](int r) { seen.push_back("done " + std::to_string(r)); });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!workDone && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    ASSERT_TRUE(AwaitPost());
    while (Worker::Running() > 0 && MainQueue::Pending() < 2 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    EXPECT_EQ(MainQueue::Pending(), 2u) << "one hand-over and the result";
    ASSERT_TRUE(env.RunUntil([&] { return !seen.empty() && seen.back() == "done 7"; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"1.00", "done 7"}));
}

// A task that stores nothing gives its handler nothing, and a number stored
// again unchanged is not handed over twice.
TEST_F(WorkerTest, ProgressHandlerHearsOnlyOfChanges) {
    struct Case {
        const char* name;
        std::vector<float> stores;
        std::vector<float> handed;
    };
    const std::vector<Case> cases = {
        {"nothing stored", {}, {}},
        {"the same number again", {0.5f, 0.5f}, {0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> handed;
        bool done = false;
        auto stores = c.stores;
        Worker::RunWithProgress<int>(
            [stores](ProgressSlot& slot) {
                for (float v : stores) slot.Store(v);
                return 0;
            },
            [&](float p) { handed.push_back(p); }, [&](int) { done = true; });
        ASSERT_TRUE(env.RunUntil([&] { return done; }));
        EXPECT_EQ(handed, c.handed);
    }
}

TEST_F(WorkerTest, ProgressForADestroyedOwnerIsDropped) {
    auto owner = std::make_shared<int>(0);
    std::atomic<bool> release{false};
    int calls = 0;
    Worker::RunWithProgress<int>(
        [&release](ProgressSlot& slot) {
            while (!release) std::this_thread::yield();
            slot.Store(0.5f);
            return 1;
        },
        [&](float) { ++calls; }, [&](int) { ++calls; }, owner);
    owner.reset();
    release = true;
    ASSERT_TRUE(env.RunUntil([] { return Worker::Running() == 0; }));
    EXPECT_EQ(calls, 0);
}

TEST_F(WorkerTest, TasksShareASmallFixedPoolOfThreads) {
    constexpr int TASKS = 3 * Worker::POOL_SIZE;
    std::mutex mutex;
    std::set<std::thread::id> threads;
    int delivered = 0;
    for (int i = 0; i < TASKS; ++i)
        Worker::Run<int>(
            [&] {
                {
                    std::lock_guard lock(mutex);
                    threads.insert(std::this_thread::get_id());
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return 0;
            },
            [&](int) { ++delivered; });
    ASSERT_TRUE(env.RunUntil([&] { return delivered == TASKS; }));
    std::lock_guard lock(mutex);
    EXPECT_LE(threads.size(), size_t(Worker::POOL_SIZE));
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

// Detached task threads went on after a reset and delivered into whatever
// the next case (or the process's static destruction) had left.
TEST_F(WorkerTest, AResetJoinsRunningTasksSoNoneDeliversIntoTheNextCase) {
    std::atomic<bool> started{false}, finished{false};
    bool delivered = false;
    Worker::Run<int>(
        [&started, &finished] {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
            return 1;
        },
        [&](int) { delivered = true; });
    while (!started) std::this_thread::yield();
    ResetEngineForTests();
    EXPECT_TRUE(finished) << "the reset returned while the task still ran";
    EXPECT_EQ(MainQueue::Pending(), 0u);
    EXPECT_EQ(Worker::Running(), 0);
    Loop::Inst().SetVirtual(true);
    RunFrames(2);
    EXPECT_FALSE(delivered);
    // The pool starts again for the next task.
    int again = 0;
    Worker::Run<int>([] { return 2; }, [&](int v) { again = v; });
    ASSERT_TRUE(env.RunUntil([&] { return again == 2; }));
}

// A download's file is written by pieces posted one after another: they must
// reach the file in that order and never two at once, whichever pool thread
// is free.
TEST_F(WorkerTest, SerialPiecesRunInOrderOneAtATimeOnThePool) {
    constexpr int PIECES = 2000;
    WorkerSerial serial;
    auto order = std::make_shared<std::vector<int>>();
    auto inside = std::make_shared<std::atomic<int>>(0);
    auto overlapped = std::make_shared<std::atomic<bool>>(false);
    auto onMain = std::make_shared<std::atomic<bool>>(false);
    const auto mainThread = std::this_thread::get_id();
    bool ended = false;
    for (int i = 0; i < PIECES; ++i) {
        serial.Post([=] {
            if (inside->fetch_add(1) != 0) *overlapped = true;
            if (std::this_thread::get_id() == mainThread) *onMain = true;
            order->push_back(i);
            inside->fetch_sub(1);
        });
        if (i % 100 == 0) RunFrames(1);  // the queue runs dry and starts again now and then
    }
    serial.Post([&ended] { MainQueue::Post([&ended] { ended = true; }); });
    ASSERT_TRUE(env.RunUntil([&] { return ended; }));
    EXPECT_FALSE(*overlapped);
    EXPECT_FALSE(*onMain);
    ASSERT_EQ(order->size(), size_t(PIECES));
    for (int i = 0; i < PIECES; ++i) ASSERT_EQ((*order)[i], i);
    ASSERT_TRUE(env.RunUntil([] { return Worker::Running() == 0; }));
}

TEST_F(WorkerTest, QueueKeepsEachThreadsOrderAndRunsOnlyEarlierPosts) {
    constexpr int THREADS = 4, POSTS = 250;
    std::vector<std::vector<int>> got(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([t, &got] {
            for (int i = 0; i < POSTS; ++i) MainQueue::Post([t, i, &got] { got[t].push_back(i); });
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(MainQueue::Pending(), size_t(THREADS * POSTS));
    int reposted = 0;
    MainQueue::Post([&] { MainQueue::Post([&] { ++reposted; }); });
    EXPECT_EQ(MainQueue::Drain(), THREADS * POSTS + 1);
    EXPECT_EQ(reposted, 0) << "posted while draining: next drain";
    EXPECT_EQ(MainQueue::Drain(), 1);
    EXPECT_EQ(reposted, 1);
    for (int t = 0; t < THREADS; ++t) {
        ASSERT_EQ(got[t].size(), size_t(POSTS));
        for (int i = 0; i < POSTS; ++i) EXPECT_EQ(got[t][i], i);
    }
}

}  // namespace
