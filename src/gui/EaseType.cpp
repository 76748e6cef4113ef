#include "gui/EaseType.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <utility>

namespace gui {
namespace {
constexpr float BACK_OVERSHOOT = 1.70158f;
constexpr float PI = std::numbers::pi_v<float>;
}  // namespace

float Ease(EaseType type, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (type) {
        case EaseType::Linear:
            return t;
        case EaseType::SineIn:
            return 1 - std::cos(t * PI / 2);
        case EaseType::SineOut:
            return std::sin(t * PI / 2);
        case EaseType::SineInOut:
            return -0.5f * (std::cos(PI * t) - 1);
        case EaseType::QuadIn:
            return t * t;
        case EaseType::QuadOut:
            return -t * (t - 2);
        case EaseType::QuadInOut:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case EaseType::CubicIn:
            return t * t * t;
        case EaseType::CubicOut: {
            const float u = t - 1;
            return u * u * u + 1;
        }
        case EaseType::CubicInOut:
            return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
        case EaseType::BackIn:
            return t * t * ((BACK_OVERSHOOT + 1) * t - BACK_OVERSHOOT);
        case EaseType::BackOut: {
            const float u = t - 1;
            return u * u * ((BACK_OVERSHOOT + 1) * u + BACK_OVERSHOOT) + 1;
        }
        case EaseType::BackInOut: {
            const float s = BACK_OVERSHOOT * 1.525f;
            float u = t * 2;
            if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
            u -= 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
    }
    return t;
}

EaseType ParseEase(const std::string& name, EaseType fallback) {
    std::string key;
    for (char ch : name)
        if (ch != '.' && ch != '_' && ch != ' ')
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    static const std::pair<const char*, EaseType> NAMES[] = {
        {"linear", EaseType::Linear},       {"sinein", EaseType::SineIn},
        {"sineout", EaseType::SineOut},     {"sineinout", EaseType::SineInOut},
        {"quadin", EaseType::QuadIn},       {"quadout", EaseType::QuadOut},
        {"quadinout", EaseType::QuadInOut}, {"cubicin", EaseType::CubicIn},
        {"cubicout", EaseType::CubicOut},   {"cubicinout", EaseType::CubicInOut},
        {"backin", EaseType::BackIn},       {"backout", EaseType::BackOut},
        {"backinout", EaseType::BackInOut},
    };
    for (auto& [n, t] : NAMES)
        if (key == n) return t;
    return fallback;
}

}  // namespace gui
