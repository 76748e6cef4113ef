#include "gui/GPath.h"

#include <algorithm>
#include <cmath>

namespace gui {
namespace {
constexpr int LENGTH_SAMPLES = 24;
}

GPath::GPath(Vec2 start) : start_(start) {}

Vec2 GPath::Point(const Segment& s, float u) {
    const float a = (1 - u) * (1 - u), b = 2 * (1 - u) * u, c = u * u;
    return {a * s.p0.x + b * s.p1.x + c * s.p2.x, a * s.p0.y + b * s.p1.y + c * s.p2.y};
}

GPath& GPath::QuadTo(Vec2 control, Vec2 end) {
    Segment s{segments_.empty() ? start_ : segments_.back().p2, control, end, 0};
    Vec2 prev = s.p0;
    for (int i = 1; i <= LENGTH_SAMPLES; ++i) {
        const Vec2 p = Point(s, static_cast<float>(i) / LENGTH_SAMPLES);
        s.length += std::hypot(p.x - prev.x, p.y - prev.y);
        prev = p;
    }
    length_ += s.length;
    segments_.push_back(s);
    return *this;
}

GPath& GPath::LineTo(Vec2 end) {
    const Vec2 from = segments_.empty() ? start_ : segments_.back().p2;
    return QuadTo({(from.x + end.x) / 2, (from.y + end.y) / 2}, end);
}

Vec2 GPath::PointAt(float t) const {
    if (segments_.empty()) return start_;
    t = std::clamp(t, 0.0f, 1.0f);
    if (length_ <= 0) return t < 1 ? segments_.front().p0 : segments_.back().p2;
    float distance = t * length_;
    for (const Segment& s : segments_) {
        if (distance <= s.length || &s == &segments_.back()) {
            const float u = s.length > 0 ? std::clamp(distance / s.length, 0.0f, 1.0f) : 1.0f;
            return Point(s, u);
        }
        distance -= s.length;
    }
    return segments_.back().p2;
}

}  // namespace gui
