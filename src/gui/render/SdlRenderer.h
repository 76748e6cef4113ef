#pragma once
// Draws the UI tree with an SDL renderer (a window's or a software renderer
// on a surface). Holds the decoded pictures and rendered text it has drawn.
// Decoded pictures are bounded by bytes (least recently drawn go first; none
// that the current drawing uses). With decoding ahead (windows), pictures made
// from files decode on a worker: until one is ready, nothing is drawn in its
// place (what shows behind it is the loading state) and the display is asked
// to draw again once it is. A complete drawing (screenshots) decodes what it
// lacks at once.
// Model: the tree is drawn in design coordinates through the view transform
// (design size fitted into the target, centred); every Painter call receives
// matrices that already include it, so clip rectangles are in target pixels.
// A drawing first records the tree's calls as operations in target pixels
// (axis-aligned quads snapped to whole pixels, so a move below a pixel
// changes nothing) and compares them with the last drawn frame's: only the
// rectangles of operations that differ, where they were and where they are,
// are drawn again into a frame that persists (a window's buffer once seen to
// keep its pixels, a target texture until then or otherwise, the surface of an
// offscreen renderer). Nothing differs: nothing is drawn.
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/Painter.h"
#include "gui/Pictures.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace gui {

class FontCache;
class GObject;

class SdlRenderer : public Painter, public PictureStore {
public:
    static constexpr int64_t DEFAULT_PICTURE_MIB = 96;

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

    // Draws the tree into the frame where it differs from the last drawing (no
    // present); false when nothing differed and nothing was drawn. A complete
    // drawing decodes the pictures it lacks at once instead of leaving them out
    // and draws the whole frame again.
    bool Draw(GObject& root, bool complete = false);
    void SetBackground(Color color) { background_ = color; }
    // Windows keep their frame in a target texture (the window's own buffer
    // is not kept between presents); without one every change draws it all.
    void SetFrameTexture(bool on);
    // Copies the frame into the window's buffer, ready to present. The first
    // presents look whether the buffer keeps its pixels between presents; once
    // it is seen to, the frame texture goes and drawings go into the buffer.
    void ShowFrame();
    // Whether the window's buffer was seen to keep its pixels (tests).
    bool WindowBufferKept() const { return windowKept_ == Kept::Yes; }
    // Reads the frame's pixels (RGBA32) into `surface` of the target's size.
    bool ReadFrame(SDL_Surface* surface);
    // The next drawing draws the whole frame (its pixels are lost or stale).
    void RedrawAll() { wholeDue_ = true; }
    // The window was shown, uncovered, resized or its device reset: a driver may
    // keep its buffer in one mode and not in another (a window made full screen
    // can switch to flipping buffers), so the frame texture returns and the
    // buffer is looked at again before it is trusted.
    void WindowChanged();
    // Pixels drawn by the last drawing that drew (tests tell a partial drawing from a whole one).
    int64_t LastDrawnPixels() const { return lastDrawnPixels_; }
    // Drops decoded pictures and rendered text (they are made again on use).
    void ClearCaches();
    std::shared_ptr<FontCache> Fonts() const { return fonts_; }

    // Bytes of decoded pictures kept (setting render.pictures.mib, default 96 MiB).
    void SetPictureBudget(size_t bytes);
    size_t PictureBudget() const { return budget_; }
    size_t PictureBytes() const { return pictureBytes_; }
    size_t PictureCount() const { return pictures_.size(); }
    bool HasPicture(const std::string& path) const { return pictures_.count(path) != 0; }
    void SetDecodeAhead(bool on) { decodeAhead_ = on; }
    bool DecodeAhead() const { return decodeAhead_; }
    // Decodes asked of the worker whose pictures have not arrived.
    size_t PendingDecodes() const { return decoding_.size(); }

    void Preload(const std::string& path) override;
    void ReleaseUnused() override;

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
    // One recorded call in target pixels. Textures are told apart by an id
    // that is never reused, so a picture decoded again is a change.
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
        bool Empty() const { return w <= 0 || h <= 0; }
        PixelRect Intersect(const PixelRect& o) const;
        PixelRect Union(const PixelRect& o) const;
        bool Contains(const PixelRect& o) const;
        bool operator==(const PixelRect&) const = default;
    };
    struct Op {
        enum class Kind : uint8_t { Fill, Copy, Geometry };
        Kind kind = Kind::Fill;
        bool opaque = false;  // replaces what is there (the background)
        Color color;
        uint64_t textureId = 0;
        PixelRect clip;                  // in force while it draws
        PixelRect dest;                  // Fill, Copy
        PixelRect source;                // Copy: texture pixels
        float geometry[16] = {};         // Geometry: x, y, u, v of four corners
        PixelRect bounds;                // pixels it may touch, inside the clip
        SDL_Texture* texture = nullptr;  // not compared: the id stands for it
        bool operator==(const Op& o) const;
    };
    struct Picture {
        SDL_Texture* texture = nullptr;
        SDL_Texture* gray = nullptr;
        uint64_t id = 0, grayId = 0;
        int width = 0, height = 0;
        size_t bytes = 0;
        uint64_t drawnIn = 0;  // the drawing that last used it
        std::list<std::string>::iterator lru;
    };
    struct TextImage {
        SDL_Texture* texture = nullptr;
        uint64_t id = 0;
        uint64_t usedIn = 0;  // the drawing that last used it
        int width = 0, height = 0;
        std::list<std::string>::iterator lru;
    };
    Picture* LoadPicture(const NTexture& texture, bool grayed);
    Picture& AddPicture(const std::string& path, SDL_Surface* surface);
    void DropPicture(const std::string& path);
    // Frees the least recently drawn pictures until within the budget.
    void Trim();
    void StartDecode(const std::string& path);
    TextImage* RenderText(const std::string& utf8, const TextStyle& style);
    void Quad(SDL_Texture* texture, uint64_t textureId, const Rect& source, float texW, float texH,
              const Rect& dest, const Matrix& m, Color color);
    void Record(Op& op);
    PixelRect ClipPixels() const;
    // Rectangles to draw again: where the recorded frame differs from the last drawn one.
    std::vector<PixelRect> Differences() const;
    // Software clipping of a scaled copy is not pixel-exact: grows the area over such copies it cuts.
    void CoverCutCopies(PixelRect& area) const;
    void Replay(const PixelRect& area);
    bool EnsureFrame();
    void DestroyFrame();
    // Whether the window's buffer holds the frame as last shown, outside what was drawn since.
    bool WindowBufferMatches();

    SDL_Renderer* renderer_;
    int width_, height_;
    Matrix view_;
    Color background_{24, 20, 32, 255};
    std::shared_ptr<FontCache> fonts_;
    std::unordered_map<std::string, Picture> pictures_;
    std::list<std::string> pictureOrder_;  // most recently drawn first
    size_t pictureBytes_ = 0;
    size_t budget_ = DEFAULT_PICTURE_MIB * 1024 * 1024;
    uint64_t drawSerial_ = 0;
    bool decodeAhead_ = false;
    bool releaseUnused_ = false;
    bool drawComplete_ = false;
    // Decodes under way, by when they were asked (a lost one is asked again).
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> decoding_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::unordered_map<std::string, TextImage> texts_;
    std::list<std::string> textOrder_;  // most recently used first
    std::vector<Rect> clips_;
    std::vector<Op> ops_, drawnOps_;  // the frame being recorded, the frame drawn last
    uint64_t nextTextureId_ = 1;
    bool wholeDue_ = true;
    bool exactClip_ = true;  // clipping cuts any draw exactly at the clip's pixels (GL scissor)
    bool frameTexture_ = false;
    bool windowTarget_ = false;  // drawn into a window's buffer, which is not kept
    SDL_Texture* frame_ = nullptr;
    int64_t lastDrawnPixels_ = 0;
    // What the window's buffer lacks of the frame: all of it, or these rectangles.
    bool showAll_ = true;
    std::vector<PixelRect> unshown_;
    enum class Kept { Unknown, Yes, No };
    Kept windowKept_ = Kept::Unknown;
    int keptChecks_ = 0;
    long shown_ = 0;
    static constexpr size_t MAX_TEXTS = 600;
};

}  // namespace gui
