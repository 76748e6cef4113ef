#pragma once
// A path of quadratic Bezier segments (straight lines are segments whose
// control point lies on the line), walked by arc length.
#include <vector>

#include "gui/GuiTypes.h"

namespace gui {

class GPath {
public:
    // Starts the path at `start`.
    explicit GPath(Vec2 start = {});
    // Appends a quadratic segment from the current end through `control` to `end`.
    GPath& QuadTo(Vec2 control, Vec2 end);
    GPath& LineTo(Vec2 end);
    // The point at `t` (0..1) of the whole length.
    Vec2 PointAt(float t) const;
    float Length() const { return length_; }
    size_t SegmentCount() const { return segments_.size(); }

private:
    struct Segment {
        Vec2 p0, p1, p2;
        float length = 0;
    };
    static Vec2 Point(const Segment& s, float u);
    Vec2 start_;
    std::vector<Segment> segments_;
    float length_ = 0;
};

}  // namespace gui
