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

    // Clears to the background colour and draws the tree (no present). A complete
    // drawing decodes the pictures it lacks at once instead of leaving them out.
    void Draw(GObject& root, bool complete = false);
    void SetBackground(Color color) { background_ = color; }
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
    struct Picture {
        SDL_Texture* texture = nullptr;
        SDL_Texture* gray = nullptr;
        int width = 0, height = 0;
        size_t bytes = 0;
        uint64_t drawnIn = 0;  // the drawing that last used it
        std::list<std::string>::iterator lru;
    };
    struct TextImage {
        SDL_Texture* texture = nullptr;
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
    void Quad(SDL_Texture* texture, const Rect& source, float texW, float texH, const Rect& dest,
              const Matrix& m, Color color);
    void ApplyClip();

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
    static constexpr size_t MAX_TEXTS = 600;
};

}  // namespace gui
