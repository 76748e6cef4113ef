#pragma once
// A frame animation: a list of pictures shown one after another at a fixed
// interval (per-frame extra delays allowed), looping or played a set number of times.
#include <memory>
#include <vector>

#include "gui/GObject.h"
#include "gui/TimerCallback.h"

namespace gui {

class NTexture;

class GMovieClip : public GObject {
public:
    GMovieClip();
    ~GMovieClip() override;
    const char* TypeName() const override { return "GMovieClip"; }
    struct Frame {
        std::shared_ptr<NTexture> texture;
        float addDelay = 0;
    };
    void SetFrames(std::vector<Frame> frames, float interval);
    int FrameCount() const { return static_cast<int>(frames_.size()); }
    int CurrentFrame() const { return frame_; }
    void SetCurrentFrame(int frame);
    bool Playing() const { return playing_; }
    void SetPlaying(bool playing);
    float Interval() const { return interval_; }
    Color GetColor() const override { return color_; }
    void SetColor(Color color) override {
        color_ = color;
        Invalidate();
    }
    // Plays frames start..end (end -1: the last) `times` times (0: endless), then stops on `endAt` (-1: end).
    void SetPlaySettings(int start = 0, int end = -1, int times = 0, int endAt = -1);

    void Draw(Painter& painter, const Matrix& parent, float parentAlpha) override;
    void SetupBeforeAdd(const nlohmann::json& desc) override;

    // Fired once when a limited play finished.
    EventListener onPlayEnd;

private:
    void Advance();
    void UpdateTimer();
    std::vector<Frame> frames_;
    float interval_ = 0.1f;
    int frame_ = 0;
    bool playing_ = true;
    int start_ = 0, end_ = -1, times_ = 0, endAt_ = -1;
    int timesLeft_ = 0;
    double frameElapsed_ = 0;
    bool ended_ = false;
    Color color_;
    TimerCallback timer_;
};

}  // namespace gui
