#pragma once
// Reveals a text field's text one glyph at a time. Print() shows the next
// glyph (callers drive it from their own timer), PrintAll(interval) drives it
// from a UI timer; Cancel() shows the whole text at once.
#include <functional>

#include "gui/TimerCallback.h"

namespace gui {

class GTextField;

class TypingEffect {
public:
    explicit TypingEffect(GTextField* field);
    ~TypingEffect();
    TypingEffect(const TypingEffect&) = delete;
    TypingEffect& operator=(const TypingEffect&) = delete;

    // Hides all glyphs of the field's current text.
    void Start();
    // Shows one more glyph; false once every glyph shows (the effect then ends).
    bool Print();
    // Shows one glyph per `interval` (at most one per frame), then runs onComplete.
    void PrintAll(float interval, std::function<void()> onComplete = nullptr);
    // Shows everything and stops; onComplete does not run.
    void Cancel();
    bool Running() const { return running_; }
    int Shown() const { return shown_; }

private:
    GTextField* field_;
    TimerCallback timer_;
    std::function<void()> onComplete_;
    int shown_ = 0;
    int total_ = 0;
    bool running_ = false;
};

}  // namespace gui
