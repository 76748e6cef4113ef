/*
 * Steps through a list of frames on a timer and draws the current one. SetFrames, SetPlaying and
 * SetPlaySettings call UpdateTimer, which keeps the timer registered only while there is something
 * to animate; each tick runs Advance, which turns elapsed time into frame steps. Set the frames
 * before the play settings, because the range is clamped to the frame count at that moment.
 */
#include "gui/GMovieClip.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "gui/DescReader.h"
#include "gui/GImage.h"
#include "gui/NTexture.h"
#include "gui/Painter.h"
#include "gui/Timers.h"

namespace gui {

GMovieClip::GMovieClip() {
    timer_ = TimerCallback(this, "GMovieClip.Advance", [this] { Advance(); });
}

GMovieClip::~GMovieClip() {
    // The callback captures this, so it must not outlive the clip.
    if (Timers::HasInst()) Timers::Inst().Remove(timer_);
}

void GMovieClip::SetFrames(std::vector<Frame> frames, float interval) {
    frames_ = std::move(frames);
    // The lower bound matters to the loop in Advance, which would not end with a zero interval and
    // no extra delays.
    interval_ = std::max(0.001f, interval);
    // A shorter list pulls the index back: frame 7 with 4 new frames becomes 3, and an empty list
    // gives 0.
    frame_ = std::clamp(frame_, 0, std::max(0, FrameCount() - 1));
    Invalidate();
    if (!frames_.empty() && Width() == 0 && Height() == 0 && frames_[0].texture)
        SetSize(frames_[0].texture->Width(), frames_[0].texture->Height());
    UpdateTimer();
}

void GMovieClip::SetCurrentFrame(int frame) {
    if (frames_.empty()) return;
    frame_ = std::clamp(frame, 0, FrameCount() - 1);
    frameElapsed_ = 0;
    Invalidate();
}

void GMovieClip::SetPlaying(bool playing) {
    playing_ = playing;
    UpdateTimer();
}

// Example with 10 frames: start 2, end 5, times 2 plays 2 to 5 twice and rests on 5, as endAt -1
// takes the end. Playback starts at once, even if it was paused.
void GMovieClip::SetPlaySettings(int start, int end, int times, int endAt) {
    const int last = std::max(0, FrameCount() - 1);
    start_ = std::clamp(start, 0, last);
    end_ = end < 0 ? last : std::clamp(end, 0, last);
    times_ = times;
    timesLeft_ = times;
    endAt_ = endAt < 0 ? end_ : std::clamp(endAt, 0, last);
    ended_ = false;
    frame_ = start_;
    frameElapsed_ = 0;
    playing_ = true;
    Invalidate();
    UpdateTimer();
}

void GMovieClip::UpdateTimer() {
    if (!Timers::HasInst() && !(playing_ && FrameCount() > 1)) return;
    if (playing_ && FrameCount() > 1 && !ended_)
        Timers::Inst().AddUpdate(timer_);
    else
        Timers::Inst().Remove(timer_);
}

void GMovieClip::Advance() {
    if (!playing_ || ended_ || frames_.empty()) return;
    frameElapsed_ += engine::Clock::Get().DeltaTime();
    const int last = end_ < 0 ? FrameCount() - 1 : end_;
    const int before = frame_;
    // Only a new frame is drawn again, not every tick of the timer.
    struct MarkOnChange {
        const GMovieClip* clip;
        int before;
        // Being a destructor, this also covers the early return at the end of a limited play.
        ~MarkOnChange() {
            if (clip->frame_ != before) clip->Invalidate();
        }
    } mark{this, before};
    // One long tick can pass several frames: 0.25 s at an interval of 0.1 steps twice and carries
    // 0.05 over. The small tolerance lets a tick that falls short only by rounding count.
    while (frameElapsed_ + 1e-7 >= interval_ + frames_[frame_].addDelay) {
        frameElapsed_ -= interval_ + frames_[frame_].addDelay;
        if (frame_ >= last) {
            if (times_ > 0) {
                timesLeft_ -= 1;
                if (timesLeft_ <= 0) {
                    // The end state is set and the timer removed before the event, so a listener
                    // can start a new play without it being undone here.
                    ended_ = true;
                    frame_ = endAt_ < 0 ? last : endAt_;
                    Timers::Inst().Remove(timer_);
                    onPlayEnd.Call(this);
                    return;
                }
            }
            frame_ = start_;
        } else {
            frame_ += 1;
        }
    }
}

void GMovieClip::Draw(Painter& painter, const Matrix& parent, float parentAlpha) {
    const float alpha = parentAlpha * Alpha();
    if (frames_.empty() || alpha <= 0 || !frames_[frame_].texture) return;
    DrawTextureIn(painter, *frames_[frame_].texture, {}, {0, 0, Width(), Height()}, parent * LocalMatrix(),
                  color_, alpha, Grayed());
}

void GMovieClip::SetupBeforeAdd(const nlohmann::json& desc) {
    GObject::SetupBeforeAdd(desc);
    if (!desc.is_object()) return;
    color_ = Color::FromHex(DescReader::String(desc, "color", ""), color_);
    SetPlaying(DescReader::Bool(desc, "playing", playing_));
    if (desc.contains("frame")) SetCurrentFrame(DescReader::Int(desc, "frame", 0));
}

}  // namespace gui
