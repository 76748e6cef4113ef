#pragma once
#include <string>

namespace gui {

enum class EaseType {
    Linear,
    SineIn,
    SineOut,
    SineInOut,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    BackIn,
    BackOut,
    BackInOut,
};

// Eased progress for t in [0, 1]; 0 maps to 0 and 1 to 1 for every ease.
float Ease(EaseType type, float t);
// "QuadOut", "Quad.Out", "quadout": case and dots ignored; unknown names give `fallback`.
EaseType ParseEase(const std::string& name, EaseType fallback = EaseType::QuadOut);

}  // namespace gui
