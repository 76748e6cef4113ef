#include "gui/GProgressBar.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "gui/DescReader.h"
#include "gui/GTween.h"

namespace gui {

void GProgressBar::SetMin(double min) {
    min_ = min;
    Update(value_);
}
void GProgressBar::SetMax(double max) {
    max_ = max;
    Update(value_);
}
void GProgressBar::SetValue(double value) {
    GTween::Kill(this, TweenPropType::Progress, false);
    value_ = value;
    Update(value_);
}

GTweener* GProgressBar::TweenValue(double value, float duration) {
    const double from = value_;
    GTween::Kill(this, TweenPropType::Progress, false);
    value_ = value;
    return GTween::ToDouble(from, value, duration)->SetTarget(this, TweenPropType::Progress);
}

void GProgressBar::SetTitleType(ProgressTitleType type) {
    titleType_ = type;
    Update(value_);
}

void GProgressBar::SetReverse(bool reverse) {
    reverse_ = reverse;
    Update(value_);
}

double GProgressBar::Percent() const {
    if (max_ <= min_) return 0;
    return std::clamp((value_ - min_) / (max_ - min_), 0.0, 1.0);
}

void GProgressBar::Update(double value) {
    const double range = max_ - min_;
    const double percent = range > 0 ? std::clamp((value - min_) / range, 0.0, 1.0) : 0.0;
    if (title_) {
        std::string text;
        switch (titleType_) {
            case ProgressTitleType::Percent:
                text = std::to_string(static_cast<long long>(std::floor(percent * 100))) + "%";
                break;
            case ProgressTitleType::ValueAndMax:
                text = std::to_string(static_cast<long long>(std::round(value))) + "/" +
                       std::to_string(static_cast<long long>(std::round(max_)));
                break;
            case ProgressTitleType::Value:
                text = std::to_string(static_cast<long long>(std::round(value)));
                break;
            case ProgressTitleType::Max:
                text = std::to_string(static_cast<long long>(std::round(max_)));
                break;
        }
        title_->SetText(text);
    }
    const float fullW = Width() - barMaxWidthDelta_;
    const float fullH = Height() - barMaxHeightDelta_;
    if (bar_) {
        const float w = std::round(fullW * static_cast<float>(percent));
        bar_->SetWidth(w);
        if (reverse_) bar_->SetX(barStartX_ + (fullW - w));
    }
    if (barV_) {
        const float h = std::round(fullH * static_cast<float>(percent));
        barV_->SetHeight(h);
        if (reverse_) barV_->SetY(barStartY_ + (fullH - h));
    }
}

void GProgressBar::HandleSizeChanged() {
    GComponent::HandleSizeChanged();
    if (!underConstruct_) Update(value_);
}

void GProgressBar::ConstructFromDesc(const nlohmann::json& desc) {
    GComponent::ConstructFromDesc(desc);
    bar_ = GetChild("bar");
    barV_ = GetChild("bar_v");
    title_ = GetChild("title");
    if (bar_) {
        barMaxWidth_ = bar_->Width();
        barMaxWidthDelta_ = Width() - barMaxWidth_;
        barStartX_ = bar_->X();
    }
    if (barV_) {
        barMaxHeight_ = barV_->Height();
        barMaxHeightDelta_ = Height() - barMaxHeight_;
        barStartY_ = barV_->Y();
    }
    if (const nlohmann::json* bar = DescReader::Object(desc, "progressBar")) {
        const std::string t = DescReader::String(*bar, "titleType", "percent");
        titleType_ = t == "valueAndMax" ? ProgressTitleType::ValueAndMax
                     : t == "value"     ? ProgressTitleType::Value
                     : t == "max"       ? ProgressTitleType::Max
                                        : ProgressTitleType::Percent;
        reverse_ = DescReader::Bool(*bar, "reverse", false);
        min_ = DescReader::Double(*bar, "min", min_);
        max_ = DescReader::Double(*bar, "max", max_);
        value_ = DescReader::Double(*bar, "value", value_);
    }
    Update(value_);
}

void GProgressBar::SetupAfterAdd(const nlohmann::json& desc) {
    GComponent::SetupAfterAdd(desc);
    if (!desc.is_object()) return;
    min_ = DescReader::Double(desc, "min", min_);
    max_ = DescReader::Double(desc, "max", max_);
    value_ = DescReader::Double(desc, "value", value_);
    Update(value_);
}

}  // namespace gui
