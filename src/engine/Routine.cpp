#include "engine/Routine.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "engine/Clock.h"
#include "engine/FrameCounter.h"
#include "engine/Log.h"

namespace engine {
namespace {

constexpr double TIME_EPSILON = 1e-9;

// One started routine: the outermost coroutine plus the chain of children it awaits.
struct Entry {
    const void* owner = nullptr;
    Routine::Handle root;
    uint64_t suspendedInFrame = 0;
    bool running = false;
    bool stopRequested = false;
};

struct RoutineState {
    std::map<RoutineId, Entry> entries;  // ordered by id: routines step in start order
    RoutineId nextId = 1;
};

RoutineState& State() {
    static RoutineState state;
    return state;
}

Routine::Handle Leaf(Routine::Handle h) {
    while (h.promise().wait == Routine::WaitKind::Child && h.promise().child) h = h.promise().child;
    return h;
}

void DestroyChain(Routine::Handle root) {
    std::vector<Routine::Handle> chain;
    for (Routine::Handle h = root; h;
         h = h.promise().wait == Routine::WaitKind::Child ? h.promise().child : Routine::Handle{})
        chain.push_back(h);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->destroy();
}

bool WaitOver(Routine::promise_type& p) {
    switch (p.wait) {
        case Routine::WaitKind::None:
        case Routine::WaitKind::Frame:
            return true;
        case Routine::WaitKind::Seconds:
            return Clock::Get().FrameTime() + TIME_EPSILON >= p.resumeAt;
        case Routine::WaitKind::Condition:
            return !p.condition || p.condition();
        case Routine::WaitKind::Child:
            return false;  // the leaf is never a waiting parent
    }
    return true;
}

// Resumes `leaf` and keeps going inside this frame while the chain can move:
// a freshly awaited child takes its first step at once, and a finished child
// hands control straight back to its parent. Returns true when the root ended.
bool RunChain(Routine::Handle leaf) {
    leaf.promise().wait = Routine::WaitKind::None;
    leaf.promise().condition = nullptr;
    leaf.resume();
    for (;;) {
        auto& p = leaf.promise();
        if (p.finished) {
            Routine::Handle parent = p.parent;
            if (!parent) return true;
            leaf.destroy();
            parent.promise().child = {};
            parent.promise().wait = Routine::WaitKind::None;
            leaf = parent;
            leaf.resume();
            continue;
        }
        if (p.wait == Routine::WaitKind::Child) {
            if (!p.child) {  // awaited an empty routine: nothing to wait for
                p.wait = Routine::WaitKind::None;
                leaf.resume();
                continue;
            }
            leaf = p.child;
            leaf.resume();
            continue;
        }
        return false;
    }
}

// Runs one step of an entry; returns true when the entry is over (finished or stopped).
bool StepEntry(RoutineId id, bool firstStep) {
    RoutineState& s = State();
    auto it = s.entries.find(id);
    if (it == s.entries.end()) return true;
    Routine::Handle leaf = Leaf(it->second.root);
    if (!firstStep && !WaitOver(leaf.promise())) return false;
    it->second.running = true;
    const bool ended = RunChain(leaf);
    // The routine may have started or stopped others; look the entry up again.
    it = s.entries.find(id);
    Entry& e = it->second;
    e.running = false;
    e.suspendedInFrame = FrameCounter::Current();
    if (ended || e.stopRequested) {
        Routine::Handle root = e.root;
        s.entries.erase(it);
        DestroyChain(root);
        return true;
    }
    return false;
}

}  // namespace

void Routine::promise_type::unhandled_exception() {
    // Exceptions do not cross routines; the routine simply ends.
    LogError("routine: ended by an exception");
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = WaitKind::Frame;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    wait = WaitKind::Seconds;
    resumeAt = Clock::Get().FrameTime() + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = WaitKind::Condition;
    condition = std::move(w.condition);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(Routine&& child) {
    wait = WaitKind::Child;
    this->child = child.Release();
    if (this->child) this->child.promise().parent = Handle::from_promise(*this);
    return {};
}

RoutineId Routines::Start(const void* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    RoutineState& s = State();
    const RoutineId id = s.nextId++;
    s.entries.emplace(id, Entry{owner, h, FrameCounter::Current(), false, false});
    if (StepEntry(id, true)) return 0;
    return id;
}

void Routines::Stop(RoutineId id) {
    RoutineState& s = State();
    auto it = s.entries.find(id);
    if (it == s.entries.end()) return;
    if (it->second.running) {
        // It is on the stack right now; its frames go once it suspends.
        it->second.stopRequested = true;
        return;
    }
    Routine::Handle root = it->second.root;
    s.entries.erase(it);
    DestroyChain(root);
}

void Routines::StopAll(const void* owner) {
    std::vector<RoutineId> ids;
    for (auto& [id, e] : State().entries)
        if (e.owner == owner) ids.push_back(id);
    for (RoutineId id : ids) Stop(id);
}

bool Routines::IsRunning(RoutineId id) {
    auto& entries = State().entries;
    auto it = entries.find(id);
    return it != entries.end() && !it->second.stopRequested;
}

size_t Routines::Count() {
    size_t n = 0;
    for (auto& [id, e] : State().entries)
        if (!e.stopRequested) ++n;
    return n;
}

void Routines::Step() {
    RoutineState& s = State();
    const uint64_t frame = FrameCounter::Current();
    // Routines started or suspended during this frame wait for the next one.
    std::vector<RoutineId> ids;
    ids.reserve(s.entries.size());
    for (auto& [id, e] : s.entries)
        if (e.suspendedInFrame < frame && !e.running && !e.stopRequested) ids.push_back(id);
    for (RoutineId id : ids) {
        auto it = s.entries.find(id);
        if (it == s.entries.end() || it->second.running || it->second.stopRequested) continue;
        StepEntry(id, false);
    }
}

double Routines::SecondsToNextStep() {
    double next = std::numeric_limits<double>::infinity();
    const double now = Clock::Get().FrameTime();
    for (auto& [id, e] : State().entries) {
        if (e.stopRequested || !e.root) continue;
        Routine::promise_type& p = Leaf(e.root).promise();
        next = std::min(next, p.wait == Routine::WaitKind::Seconds ? std::max(0.0, p.resumeAt - now) : 0.0);
        if (next <= 0) break;
    }
    return next;
}

void Routines::Clear() {
    RoutineState& s = State();
    auto entries = std::move(s.entries);
    s.entries.clear();
    for (auto& [id, e] : entries) {
        if (e.running) {
            // Cannot destroy a frame that is executing; hand it back to finish its step.
            e.stopRequested = true;
            s.entries.emplace(id, e);
            continue;
        }
        DestroyChain(e.root);
    }
}

}  // namespace engine
