#include "engine/DelayedCall.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/Clock.h"

namespace engine {
namespace {

// Frame times are sums of 1/60; a call due "now" must not slip a frame on rounding.
constexpr double TIME_EPSILON = 1e-9;

struct Call {
    const void* owner;
    std::function<void()> fn;
};

struct CallState {
    // Ordered by due time, then by creation, so calls due together run in the order they were made.
    std::map<std::pair<double, DelayedCallId>, Call> byDue;
    std::unordered_map<DelayedCallId, double> dueOf;
    DelayedCallId nextId = 1;
};

CallState& State() {
    static CallState state;
    return state;
}

}  // namespace

DelayedCallId DelayedCalls::Call(const void* owner, double seconds, std::function<void()> fn) {
    CallState& s = State();
    const DelayedCallId id = s.nextId++;
    if (seconds < 0) seconds = 0;
    const double due = Clock::Get().FrameTime() + seconds;
    s.byDue.emplace(std::make_pair(due, id), engine::Call{owner, std::move(fn)});
    s.dueOf.emplace(id, due);
    return id;
}

void DelayedCalls::Cancel(DelayedCallId id) {
    CallState& s = State();
    auto it = s.dueOf.find(id);
    if (it == s.dueOf.end()) return;
    s.byDue.erase({it->second, id});
    s.dueOf.erase(it);
}

void DelayedCalls::CancelAll(const void* owner) {
    CallState& s = State();
    for (auto it = s.byDue.begin(); it != s.byDue.end();) {
        if (it->second.owner == owner) {
            s.dueOf.erase(it->first.second);
            it = s.byDue.erase(it);
        } else {
            ++it;
        }
    }
}

bool DelayedCalls::Pending(DelayedCallId id) {
    return State().dueOf.count(id) != 0;
}

void DelayedCalls::Step() {
    CallState& s = State();
    const double now = Clock::Get().FrameTime() + TIME_EPSILON;
    // Take the due set first: a call made while stepping waits for the next
    // frame even with no delay, and a cancelled one is skipped.
    std::vector<std::pair<double, DelayedCallId>> due;
    for (auto it = s.byDue.begin(); it != s.byDue.end() && it->first.first <= now; ++it)
        due.push_back(it->first);
    for (const auto& key : due) {
        auto it = s.byDue.find(key);
        if (it == s.byDue.end()) continue;
        std::function<void()> fn = std::move(it->second.fn);
        s.byDue.erase(it);
        s.dueOf.erase(key.second);
        if (fn) fn();
    }
}

double DelayedCalls::SecondsToNext() {
    const CallState& s = State();
    if (s.byDue.empty()) return std::numeric_limits<double>::infinity();
    return std::max(0.0, s.byDue.begin()->first.first - Clock::Get().FrameTime());
}

void DelayedCalls::Clear() {
    CallState& s = State();
    auto dropped = std::move(s.byDue);
    s.byDue.clear();
    s.dueOf.clear();
}

}  // namespace engine
