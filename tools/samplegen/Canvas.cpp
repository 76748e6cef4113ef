/*
 * Each picture is an SDL surface of 32-bit RGBA pixels that starts transparent and is painted in
 * call order, so later shapes cover earlier ones. Opaque rectangles and ellipse rows go straight
 * to SDL_FillRect, while translucent colours, triangles, round corners and glyphs pass pixel by
 * pixel through Blend. Drawing and measuring text share one process-wide font cache behind a
 * mutex, which ReleaseFonts empties. SDL_image encodes the finished picture either to a file or,
 * through a small append-only SDL stream, into a string.
 */
#include "Canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>

namespace samplegen {

// Linear mix of all four channels, alpha included; t outside 0..1 is clamped, so the result stays
// between the two colours. From 200 to 100 at t = 0.25 gives 175.
Rgba Mix(Rgba from, Rgba to, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto lerp = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
    return {lerp(from.r, to.r), lerp(from.g, to.g), lerp(from.b, to.b), lerp(from.a, to.a)};
}

// Scales the colour channels and keeps alpha. The clamp stops bright channels from wrapping in a
// byte: 200 * 1.5 = 300 becomes 255.
Rgba Shade(Rgba c, double factor) {
    auto f = [factor](uint8_t v) {
        return static_cast<uint8_t>(std::clamp(std::lround(v * factor), 0L, 255L));
    };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

// Returns the first candidate that exists, so bold text falls back to the regular face when the
// bold file is not there.
std::string FindFont(bool bold) {
    const char* candidates[] = {
        bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
             : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    for (const char* c : candidates) {
        // The error_code overload reports a failed lookup as "not there" instead of throwing.
        std::error_code ec;
        if (std::filesystem::exists(c, ec)) return c;
    }
    return {};
}

namespace {

// TTF_Init and the open fonts are shared by every canvas of the process.
std::mutex fontMutex;

// Keyed by point size and boldness. Both this map and ttfReady may only be touched with fontMutex
// held.
std::map<std::pair<int, bool>, TTF_Font*> fonts;
bool ttfReady = false;

// The caller must already hold fontMutex; Text and TextWidth do. The returned font belongs to the
// cache and must not be closed by the caller.
TTF_Font* FontFor(int pointSize, bool bold) {
    if (!ttfReady) {
        if (TTF_Init() != 0) return nullptr;
        ttfReady = true;
    }
    auto key = std::make_pair(pointSize, bold);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    std::string path = FindFont(bold);
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pointSize);
    // A failed open is stored as null too, so the same size is not tried again until ReleaseFonts
    // clears the map.
    fonts[key] = font;
    return font;
}

// An SDL stream that appends everything written to a string.
size_t StringWrite(SDL_RWops* ctx, const void* ptr, size_t size, size_t num) {
    auto* out = static_cast<std::string*>(ctx->hidden.unknown.data1);
    out->append(static_cast<const char*>(ptr), size * num);
    return num;
}

// The stream only appends, so its position is always the end of the string. Asking for the
// position or seeking to the end returns the size; real moves are refused with -1.
Sint64 StringSeek(SDL_RWops* ctx, Sint64 offset, int whence) {
    auto* out = static_cast<std::string*>(ctx->hidden.unknown.data1);
    if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END))
        return static_cast<Sint64>(out->size());
    return -1;
}

Sint64 StringSize(SDL_RWops* ctx) {
    return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
}

// Frees the stream object only; the string belongs to whoever called StringStream.
int StringClose(SDL_RWops* ctx) {
    SDL_FreeRW(ctx);
    return 0;
}

// The string must outlive the stream, which keeps just a pointer to it. Closing the stream
// releases it through StringClose.
SDL_RWops* StringStream(std::string* out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->size = StringSize;
    rw->seek = StringSeek;
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = StringWrite;
    rw->close = StringClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = out;
    return rw;
}

}  // namespace

// Fonts are closed before TTF_Quit, since they may not be used after the library shuts down.
// Resetting ttfReady makes the next FontFor start it again.
void ReleaseFonts() {
    std::lock_guard<std::mutex> lock(fontMutex);
    for (auto& [key, font] : fonts)
        if (font) TTF_CloseFont(font);
    fonts.clear();
    if (ttfReady) TTF_Quit();
    ttfReady = false;
}

// If SDL cannot create the surface the pointer stays null, which Ok() reports.
Canvas::Canvas(int w, int h) : width(w), height(h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface) SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
}

Canvas::~Canvas() {
    if (surface) SDL_FreeSurface(surface);
}

void Canvas::Fill(Rgba c) {
    if (!surface) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a));
}

void Canvas::VerticalGradient(Rgba top, Rgba bottom) {
    if (!surface) return;
    for (int y = 0; y < height; ++y) {
        // Dividing by height - 1 makes the last row exactly the bottom colour: five rows get t =
        // 0, 0.25, 0.5, 0.75 and 1. A single row takes the top colour and avoids dividing by zero.
        Rgba c = Mix(top, bottom, height > 1 ? static_cast<double>(y) / (height - 1) : 0.0);
        SDL_Rect row{0, y, width, 1};
        SDL_FillRect(surface, &row, SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a));
    }
}

// Source-over blending with straight, not premultiplied, alpha. Pixels outside the canvas are
// dropped, so shapes and text may run over the edge.
void Canvas::Blend(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width || y >= height || c.a == 0) return;
    // Rows are stepped by pitch because SDL may pad them beyond width * 4 bytes.
    auto* px = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    // RGBA32 is byte order R, G, B, A on every host.
    double sa = c.a / 255.0;
    double da = px[3] / 255.0;
    // Combined coverage: alpha 128 over alpha 128 gives about 0.75, stored as 192.
    double oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    auto ch = [&](int i, uint8_t s) {
        // Each colour is weighted by its share of the coverage. Over an empty pixel da is 0, so
        // the new colour is kept unchanged and soft edges do not darken.
        double v = (s * sa + px[i] * da * (1 - sa)) / oa;
        px[i] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    ch(0, c.r);
    ch(1, c.g);
    ch(2, c.b);
    px[3] = static_cast<uint8_t>(std::lround(oa * 255));
}

void Canvas::FillRect(int x, int y, int w, int h, Rgba c) {
    if (!surface) return;
    int x0 = std::max(0, x), y0 = std::max(0, y);
    // The right and bottom ends are exclusive; a rectangle wholly outside leaves an empty range
    // and returns below.
    int x1 = std::min(width, x + w), y1 = std::min(height, y + h);
    if (x1 <= x0 || y1 <= y0) return;
    if (c.a == 255) {  // opaque: no blending needed
        SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        SDL_FillRect(surface, &r, SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a));
        return;
    }
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) Blend(xx, yy, c);
}

void Canvas::FillRoundRect(int x, int y, int w, int h, int radius, Rgba c) {
    // Limits the radius to half the shorter side, so opposite corners cannot cross: 20 x 10 with
    // radius 8 uses 5, and the side strips below then have no height.
    radius = std::min({radius, w / 2, h / 2});
    FillRect(x + radius, y, w - 2 * radius, h, c);
    FillRect(x, y + radius, radius, h - 2 * radius, c);
    FillRect(x + w - radius, y + radius, radius, h - 2 * radius, c);
    if (radius <= 0) return;
    // Corners: quarter discs drawn pixel by pixel so that they do not overlap the rects.
    for (int dy = 0; dy < radius; ++dy) {
        for (int dx = 0; dx < radius; ++dx) {
            // Distance from the pixel's centre to the corner disc's centre. With radius 5 the
            // outermost pixel is 4.5 away on both axes and is skipped, while the one at dx = dy =
            // 1 is drawn. One test serves all four mirrored corners.
            double ddx = radius - dx - 0.5, ddy = radius - dy - 0.5;
            if (ddx * ddx + ddy * ddy > radius * radius) continue;
            Blend(x + dx, y + dy, c);
            Blend(x + w - 1 - dx, y + dy, c);
            Blend(x + dx, y + h - 1 - dy, c);
            Blend(x + w - 1 - dx, y + h - 1 - dy, c);
        }
    }
}

void Canvas::FillEllipse(double cx, double cy, double rx, double ry, Rgba c) {
    if (!surface || rx <= 0 || ry <= 0) return;
    int y0 = std::max(0, static_cast<int>(std::floor(cy - ry)));
    int y1 = std::min(height - 1, static_cast<int>(std::ceil(cy + ry)));
    for (int y = y0; y <= y1; ++y) {
        double ny = (y + 0.5 - cy) / ry;
        // Rows whose centre misses the ellipse are skipped, which also keeps the square root below
        // from going negative.
        if (std::abs(ny) > 1) continue;
        double half = rx * std::sqrt(1 - ny * ny);
        int x0 = std::max(0, static_cast<int>(std::lround(cx - half)));
        // The -1 makes the right end inclusive: cx = 10 and half = 3 cover pixels 7 to 12, six in
        // all.
        int x1 = std::min(width - 1, static_cast<int>(std::lround(cx + half)) - 1);
        if (x1 < x0) continue;
        if (c.a == 255) {
            SDL_Rect r{x0, y, x1 - x0 + 1, 1};
            SDL_FillRect(surface, &r, SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a));
            continue;
        }
        for (int x = x0; x <= x1; ++x) Blend(x, y, c);
    }
}

void Canvas::FillTriangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgba c) {
    if (!surface) return;
    int minX = std::max(0, static_cast<int>(std::floor(std::min({x0, x1, x2}))));
    int maxX = std::min(width - 1, static_cast<int>(std::ceil(std::max({x0, x1, x2}))));
    int minY = std::max(0, static_cast<int>(std::floor(std::min({y0, y1, y2}))));
    int maxY = std::min(height - 1, static_cast<int>(std::ceil(std::max({y0, y1, y2}))));
    // Twice the signed area of a triangle; the sign tells on which side of the line a-b the point
    // p lies.
    auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    double area = edge(x0, y0, x1, y1, x2, y2);
    // Corners on one line enclose nothing, and the divisions below would be by zero.
    if (area == 0) return;
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) {
            double px = x + 0.5, py = y + 0.5;
            // Dividing by the signed area makes the three weights positive inside for either
            // corner order, so callers need not care about winding.
            double w0 = edge(x1, y1, x2, y2, px, py) / area;
            double w1 = edge(x2, y2, x0, y0, px, py) / area;
            double w2 = edge(x0, y0, x1, y1, px, py) / area;
            if (w0 >= 0 && w1 >= 0 && w2 >= 0) Blend(x, y, c);
        }
    }
}

void Canvas::Line(double x0, double y0, double x1, double y1, double thickness, Rgba c) {
    double len = std::hypot(x1 - x0, y1 - y0);
    // Discs are stamped about half a radius to a radius apart at most widths: length 100 and
    // thickness 8 give 25 steps of 4 pixels. At least one step keeps the division below valid for
    // a zero-length line.
    int steps = std::max(1, static_cast<int>(len / std::max(1.0, thickness / 2)));
    for (int i = 0; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        FillCircle(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, thickness / 2, c);
    }
}

void Canvas::Text(const std::string& text, int cx, int cy, int pointSize, Rgba c, bool bold) {
    if (!surface || text.empty()) return;
    std::lock_guard<std::mutex> lock(fontMutex);
    TTF_Font* font = FontFor(pointSize, bold);
    if (!font) return;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{c.r, c.g, c.b, c.a});
    if (!rendered) return;
    // Brings the glyph pixels into the R, G, B, A byte order that the loop below reads.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!converted) return;
    int ox = cx - converted->w / 2, oy = cy - converted->h / 2;
    for (int y = 0; y < converted->h; ++y) {
        auto* row = static_cast<uint8_t*>(converted->pixels) + y * converted->pitch;
        for (int x = 0; x < converted->w; ++x) {
            uint8_t* p = row + x * 4;
            Blend(ox + x, oy + y, Rgba{p[0], p[1], p[2], p[3]});
        }
    }
    SDL_FreeSurface(converted);
}

int Canvas::TextWidth(const std::string& text, int pointSize, bool bold) {
    if (text.empty()) return 0;
    std::lock_guard<std::mutex> lock(fontMutex);
    TTF_Font* font = FontFor(pointSize, bold);
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Takes the lock through TextWidth at each size, so it must not be called with fontMutex held.
// Each size tried stays open in the cache. Without a font the width is 0 and maxPointSize comes
// back at once.
int Canvas::FitPointSize(const std::string& text, int maxWidth, int maxPointSize, int minPointSize,
                         bool bold) {
    int size = maxPointSize;
    while (size > minPointSize && TextWidth(text, size, bold) > maxWidth) size -= 2;
    return size;
}

bool Canvas::SavePng(const std::string& path) const {
    return surface && IMG_SavePNG(surface, path.c_str()) == 0;
}

bool Canvas::SaveJpg(const std::string& path, int quality) const {
    if (!surface) return false;
    // JPEG has no alpha: flatten onto opaque black first (backgrounds are opaque anyway).
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) return false;
    bool ok = IMG_SaveJPG(rgb, path.c_str(), quality) == 0;
    SDL_FreeSurface(rgb);
    return ok;
}

std::string Canvas::PngBytes() const {
    std::string out;
    SDL_RWops* rw = surface ? StringStream(&out) : nullptr;
    // The 1 hands the stream to SDL_image, which closes it. On failure an empty string is returned
    // rather than a partly written file.
    if (!rw || IMG_SavePNG_RW(surface, rw, 1) != 0) return {};
    return out;
}

std::string Canvas::JpgBytes(int quality) const {
    std::string out;
    if (!surface) return out;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) return out;
    SDL_RWops* rw = StringStream(&out);
    bool ok = rw && IMG_SaveJPG_RW(rgb, rw, 1, quality) == 0;
    // The RGB copy is needed until encoding has ended, so it is freed only here, whether or not
    // that succeeded.
    SDL_FreeSurface(rgb);
    return ok ? out : std::string();
}

}  // namespace samplegen
