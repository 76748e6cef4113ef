#pragma once
// Draws the UI tree with an SDL renderer (a window's or a software renderer
// on a surface). Holds the decoded pictures and rendered text it has drawn.
// Model: the tree is drawn in design coordinates through the view transform
// (design size fitted into the target, centred); every Painter call receives
// matrices that already include it, so clip rectangles are in target pixels.
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/Painter.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace gui {

class FontCache;
class GObject;

class SdlRenderer : public Painter {
public:
    // Draws with `renderer` (not owned) onto a target of width x height pixels.
    SdlRenderer(SDL_Renderer* renderer, int width, int height);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // The target changed size (a resized window).
    void SetTargetSize(int width, int height);
    int TargetWidth() const { return width_; }
    int TargetHeight() const { return height_; }
    // Design coordinates -> target pixels.
    const Matrix& ViewMatrix() const { return view_; }
    Vec2 TargetToDesign(Vec2 pixel) const;

    // Clears to the background colour and draws the tree (no present).
    void Draw(GObject& root);
    void SetBackground(Color color) { background_ = color; }
    // Drops decoded pictures and rendered text (they are made again on use).
    void ClearCaches();
    std::shared_ptr<FontCache> Fonts() const { return fonts_; }

    void FillRect(const Rect& local, const Matrix& toTarget, Color color, float alpha) override;
    void StrokeRect(const Rect& local, const Matrix& toTarget, float lineSize, Color color,
                    float alpha) override;
    void DrawTexture(const NTexture& texture, const Rect& source, const Rect& dest, const Matrix& toTarget,
                     Color tint, float alpha, bool grayed) override;
    void DrawText(const std::string& utf8, const TextStyle& style, Vec2 origin, const Matrix& toTarget,
                  float alpha) override;
    void PushClip(const Rect& rect) override;
    void PopClip() override;
    Rect CurrentClip() const override;

private:
    struct Picture {
        SDL_Texture* texture = nullptr;
        SDL_Texture* gray = nullptr;
        int width = 0, height = 0;
    };
    struct TextImage {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::list<std::string>::iterator lru;
    };
    Picture* LoadPicture(const std::string& path, bool grayed);
    TextImage* RenderText(const std::string& utf8, const TextStyle& style);
    void Quad(SDL_Texture* texture, const Rect& source, float texW, float texH, const Rect& dest,
              const Matrix& m, Color color);
    void ApplyClip();

    SDL_Renderer* renderer_;
    int width_, height_;
    Matrix view_;
    Color background_{24, 20, 32, 255};
    std::shared_ptr<FontCache> fonts_;
    std::unordered_map<std::string, Picture> pictures_;
    std::unordered_map<std::string, TextImage> texts_;
    std::list<std::string> textOrder_;  // most recently used first
    std::vector<Rect> clips_;
    static constexpr size_t MAX_TEXTS = 600;
};

}  // namespace gui
