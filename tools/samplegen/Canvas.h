#pragma once
// A drawing surface for the generated pictures: RGBA pixels, a few filled
// shapes and optional text, saved as PNG or JPEG. Pictures are drawn from
// code only, so every sample image is our own.
#include <cstdint>
#include <string>

struct SDL_Surface;

namespace samplegen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

Rgba Mix(Rgba from, Rgba to, double t);
Rgba Shade(Rgba c, double factor);  // factor < 1 darkens, > 1 lightens

class Canvas {
public:
    Canvas(int width, int height);  // fully transparent
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }
    bool Ok() const { return surface != nullptr; }

    void Fill(Rgba c);
    void VerticalGradient(Rgba top, Rgba bottom);
    void FillRect(int x, int y, int w, int h, Rgba c);
    void FillRoundRect(int x, int y, int w, int h, int radius, Rgba c);
    void FillEllipse(double cx, double cy, double rx, double ry, Rgba c);
    void FillCircle(double cx, double cy, double r, Rgba c) { FillEllipse(cx, cy, r, r, c); }
    // Filled triangle; used for roofs, capes and hair strands.
    void FillTriangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgba c);
    void Line(double x0, double y0, double x1, double y1, double thickness, Rgba c);
    // Text centred on (cx, cy); does nothing when no font is available.
    void Text(const std::string& text, int cx, int cy, int pointSize, Rgba c, bool bold = true);
    // Width in pixels the text takes at that size; 0 when no font is available.
    static int TextWidth(const std::string& text, int pointSize, bool bold = true);
    // The largest size up to maxPointSize (and not below minPointSize) at which the
    // text fits in maxWidth pixels.
    static int FitPointSize(const std::string& text, int maxWidth, int maxPointSize, int minPointSize,
                            bool bold = true);

    bool SavePng(const std::string& path) const;
    bool SaveJpg(const std::string& path, int quality = 88) const;
    // The encoded file in memory (empty on failure); used for zip entries.
    std::string PngBytes() const;
    std::string JpgBytes(int quality = 88) const;

private:
    void Blend(int x, int y, Rgba c);

    int width;
    int height;
    SDL_Surface* surface = nullptr;
};

// Path of the font used for titles, or empty when none is installed.
std::string FindFont(bool bold);
// Closes the fonts opened for Text(); the next Text() opens them again.
void ReleaseFonts();

}  // namespace samplegen
