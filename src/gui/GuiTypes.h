#pragma once
// Small value types and enums shared by the whole toolkit.
#include <cstdint>
#include <string>

namespace gui {

struct Vec2 {
    float x = 0;
    float y = 0;
    bool operator==(const Vec2&) const = default;
};

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float Right() const { return x + width; }
    float Bottom() const { return y + height; }
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    bool Overlaps(const Rect& o) const {
        return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom();
    }
    Rect Intersect(const Rect& o) const;
    Rect Union(const Rect& o) const;
    bool operator==(const Rect&) const = default;
};

// Straight (not premultiplied) RGBA, 0..255.
struct Color {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    bool operator==(const Color&) const = default;
    // "#RRGGBB" or "#AARRGGBB" (also without '#'); false when the text is no colour.
    static bool Parse(const std::string& text, Color& out);
    static Color FromHex(const std::string& text, Color fallback);
    static Color FromHex(const std::string& text);
    std::string ToHex() const;  // "#RRGGBB" or "#AARRGGBB" when not opaque
};

struct Margin {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Matrix operator*(const Matrix& local) const;  // this applied after local
    Matrix Inverse() const;
    // Axis-aligned bounds of a local rectangle after the transform.
    Rect Bounds(const Rect& local) const;
};

enum class AlignType { Left, Center, Right };
enum class VertAlignType { Top, Middle, Bottom };
enum class AutoSizeType { None, Both, Height, Shrink };
enum class FillType { None, Scale, ScaleMatchHeight, ScaleMatchWidth, ScaleFree, ScaleNoBorder };
enum class OverflowType { Visible, Hidden, Scroll };
enum class ScrollType { Horizontal, Vertical, Both };
enum class ListLayoutType { SingleColumn, SingleRow, FlowHorizontal, FlowVertical };
enum class ListSelectionMode { Single, Multiple, None };
enum class ButtonMode { Common, Check, Radio };
enum class ProgressTitleType { Percent, ValueAndMax, Value, Max };
enum class GroupLayoutType { None, Horizontal, Vertical };

AlignType ParseAlign(const std::string& text, AlignType fallback = AlignType::Left);
VertAlignType ParseVertAlign(const std::string& text, VertAlignType fallback = VertAlignType::Top);

}  // namespace gui
