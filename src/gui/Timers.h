#pragma once
// UI timers, stepped once per frame from the engine loop's frame hooks with the
// engine clock's frame time (so the virtual clock drives them in tests).
// Model:
// - A timer is identified by its callback (TimerCallback): adding one whose
//   callback is already scheduled replaces it (new delay, interval and repeat
//   count, counted from now).
// - A timer added during frame N is first stepped in frame N+1, so a very short
//   delay means "the next frame".
// - A timer fires at most once per frame; an interval shorter than a frame
//   therefore fires once per frame.
// - repeat 0 repeats until removed.
#include <vector>

#include "engine/Singleton.h"
#include "gui/TimerCallback.h"

namespace gui {

class Timers : public engine::Singleton<Timers> {
public:
    ~Timers();
    // First firing after `delay` seconds (a negative delay means `interval`), then every `interval`.
    void Add(float interval, int repeat, TimerCallback callback, float delay = -1);
    // One firing on the next frame.
    void CallLater(TimerCallback callback);
    // One firing after `delay` seconds.
    void CallLater(float delay, TimerCallback callback);
    // Every frame until removed.
    void AddUpdate(TimerCallback callback);
    bool Exists(const TimerCallback& callback) const;
    void Remove(const TimerCallback& callback);
    // Removes every timer whose callback was made for this owner.
    void RemoveOwner(const void* owner);
    size_t Count() const;
    // Seconds until the next timer fires (infinity with none; 0 for every-frame ones).
    double SecondsToNextDue() const;

    // One step with `delta` seconds of frame time (the frame hook calls it).
    void Step(double delta);

private:
    friend class engine::Singleton<Timers>;
    Timers();
    struct Entry {
        TimerCallback callback;
        double interval = 0;
        double nextDue = 0;  // time left before the next firing
        int repeat = 0;      // firings left; 0 = endless
        long long addedFrame = 0;
        bool removed = false;
    };
    Entry* Find(const TimerCallback& callback);
    std::vector<Entry> entries_;
    int hookId_ = 0;
    bool stepping_ = false;
};

}  // namespace gui
