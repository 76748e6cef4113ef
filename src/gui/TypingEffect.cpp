#include "gui/TypingEffect.h"

#include "gui/GTextField.h"
#include "gui/TextLayout.h"
#include "gui/Timers.h"

namespace gui {
namespace {
bool IsSpace(const std::string& glyph) {
    return glyph == " " || glyph == "\n" || glyph == "\t";
}

std::vector<std::string> Glyphs(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        const size_t len = ch >= 0xF0 ? 4 : ch >= 0xE0 ? 3 : ch >= 0xC0 ? 2 : 1;
        out.push_back(text.substr(i, len));
        i += len;
    }
    return out;
}
}  // namespace

TypingEffect::TypingEffect(GTextField* field) : field_(field) {}

TypingEffect::~TypingEffect() {
    if (!Timers::HasInst()) return;
    if (timer_) Timers::Inst().Remove(timer_);
    Timers::Inst().Remove(TimerCallback(this, "TypingEffect.Done", nullptr));
}

void TypingEffect::Start() {
    if (Timers::HasInst() && timer_) Timers::Inst().Remove(timer_);
    shown_ = 0;
    total_ = field_ ? field_->GlyphCount() : 0;
    running_ = total_ > 0;
    if (field_) field_->SetVisibleGlyphs(running_ ? 0 : -1);
}

bool TypingEffect::Print() {
    if (!running_ || !field_) return false;
    const std::vector<std::string> glyphs = Glyphs(field_->LaidOutText());
    // Blanks appear together with the glyph after them, so every step shows something.
    shown_ += 1;
    while (shown_ < total_ && shown_ - 1 < static_cast<int>(glyphs.size()) && IsSpace(glyphs[shown_ - 1]))
        shown_ += 1;
    if (shown_ >= total_) {
        shown_ = total_;
        running_ = false;
        field_->SetVisibleGlyphs(-1);
    } else {
        field_->SetVisibleGlyphs(shown_);
    }
    return true;
}

void TypingEffect::PrintAll(float interval, std::function<void()> onComplete) {
    onComplete_ = std::move(onComplete);
    if (!running_) {
        // Nothing to type: the callback still runs from the timers, never inside this call.
        if (onComplete_)
            Timers::Inst().CallLater(TimerCallback(this, "TypingEffect.Done", [this] {
                auto done = std::move(onComplete_);
                onComplete_ = nullptr;
                if (done) done();
            }));
        return;
    }
    timer_ = TimerCallback(this, "TypingEffect.Print", [this] {
        Print();
        if (!running_) {
            Timers::Inst().Remove(timer_);
            auto done = std::move(onComplete_);
            onComplete_ = nullptr;
            if (done) done();
        }
    });
    Timers::Inst().Add(interval, 0, timer_);
}

void TypingEffect::Cancel() {
    if (Timers::HasInst() && timer_) Timers::Inst().Remove(timer_);
    if (Timers::HasInst()) Timers::Inst().Remove(TimerCallback(this, "TypingEffect.Done", nullptr));
    onComplete_ = nullptr;
    running_ = false;
    shown_ = total_;
    if (field_) field_->SetVisibleGlyphs(-1);
}

}  // namespace gui
