#pragma once
// A bar from min to max: the child "bar" is stretched to the value's share of
// its full width ("bar_v": of its height), the child "title" shows the value.
#include "gui/GComponent.h"

namespace gui {

class GProgressBar : public GComponent {
public:
    const char* TypeName() const override { return "GProgressBar"; }
    double Min() const { return min_; }
    double Max() const { return max_; }
    double Value() const { return value_; }
    void SetMin(double min);
    void SetMax(double max);
    void SetValue(double value);
    // Tweens the shown value to `value` (QuadOut) and returns the tween.
    GTweener* TweenValue(double value, float duration);
    ProgressTitleType TitleType() const { return titleType_; }
    void SetTitleType(ProgressTitleType type);
    bool Reverse() const { return reverse_; }
    void SetReverse(bool reverse);
    // The share shown, 0..1.
    double Percent() const;

    void ConstructFromDesc(const nlohmann::json& desc) override;
    void SetupAfterAdd(const nlohmann::json& desc) override;

protected:
    void HandleSizeChanged() override;

private:
    friend class GTweener;
    void Update(double value);
    double min_ = 0, max_ = 100, value_ = 50;
    ProgressTitleType titleType_ = ProgressTitleType::Percent;
    bool reverse_ = false;
    GObject* bar_ = nullptr;
    GObject* barV_ = nullptr;
    GObject* title_ = nullptr;
    float barMaxWidth_ = 0, barMaxHeight_ = 0, barStartX_ = 0, barStartY_ = 0;
    float barMaxWidthDelta_ = 0, barMaxHeightDelta_ = 0;
};

}  // namespace gui
