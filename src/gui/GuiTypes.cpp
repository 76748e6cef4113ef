#include "gui/GuiTypes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace gui {

Rect Rect::Intersect(const Rect& o) const {
    const float l = std::max(x, o.x), t = std::max(y, o.y);
    const float r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
    if (r <= l || b <= t) return {l, t, 0, 0};
    return {l, t, r - l, b - t};
}

Rect Rect::Union(const Rect& o) const {
    if (width <= 0 && height <= 0) return o;
    if (o.width <= 0 && o.height <= 0) return *this;
    const float l = std::min(x, o.x), t = std::min(y, o.y);
    const float r = std::max(Right(), o.Right()), b = std::max(Bottom(), o.Bottom());
    return {l, t, r - l, b - t};
}

namespace {
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}
}  // namespace

bool Color::Parse(const std::string& text, Color& out) {
    std::string hex = text;
    if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
    if (hex.size() != 6 && hex.size() != 8) return false;
    uint8_t bytes[4];
    const size_t n = hex.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const int hi = HexDigit(hex[i * 2]), lo = HexDigit(hex[i * 2 + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    if (n == 3) {
        out = {bytes[0], bytes[1], bytes[2], 255};
    } else {
        out = {bytes[1], bytes[2], bytes[3], bytes[0]};
    }
    return true;
}

Color Color::FromHex(const std::string& text, Color fallback) {
    Color c;
    return Parse(text, c) ? c : fallback;
}

Color Color::FromHex(const std::string& text) {
    return FromHex(text, Color{255, 255, 255, 255});
}

std::string Color::ToHex() const {
    char buf[16];
    if (a == 255)
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", r, g, b);
    else
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", a, r, g, b);
    return buf;
}

Matrix Matrix::operator*(const Matrix& m) const {
    Matrix r;
    r.a = a * m.a + c * m.b;
    r.b = b * m.a + d * m.b;
    r.c = a * m.c + c * m.d;
    r.d = b * m.c + d * m.d;
    r.tx = a * m.tx + c * m.ty + tx;
    r.ty = b * m.tx + d * m.ty + ty;
    return r;
}

Matrix Matrix::Inverse() const {
    const float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return Matrix{1, 0, 0, 1, -tx, -ty};
    Matrix r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

Rect Matrix::Bounds(const Rect& local) const {
    const Vec2 p[4] = {Apply({local.x, local.y}), Apply({local.Right(), local.y}),
                       Apply({local.x, local.Bottom()}), Apply({local.Right(), local.Bottom()})};
    float l = p[0].x, t = p[0].y, r = p[0].x, btm = p[0].y;
    for (auto& q : p) {
        l = std::min(l, q.x);
        t = std::min(t, q.y);
        r = std::max(r, q.x);
        btm = std::max(btm, q.y);
    }
    return {l, t, r - l, btm - t};
}

AlignType ParseAlign(const std::string& text, AlignType fallback) {
    if (text == "left") return AlignType::Left;
    if (text == "center") return AlignType::Center;
    if (text == "right") return AlignType::Right;
    return fallback;
}

VertAlignType ParseVertAlign(const std::string& text, VertAlignType fallback) {
    if (text == "top") return VertAlignType::Top;
    if (text == "middle") return VertAlignType::Middle;
    if (text == "bottom") return VertAlignType::Bottom;
    return fallback;
}

}  // namespace gui
