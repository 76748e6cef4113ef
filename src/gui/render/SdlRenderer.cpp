/*
 * Paints a UI tree through an SDL_Renderer in two steps: it records, then replays. Draw walks the
 * tree, whose fills, strokes, pictures and texts all end in Quad and Record as operations in
 * output pixels. Differences compares that list with the one last painted, and Replay runs the new
 * list again inside the areas that changed, either in a kept frame texture that ShowFrame copies
 * to the window or straight in the render target. Pictures and texts are cached as textures, and
 * the number of the current drawing, drawSerial_, keeps Trim and RenderText from dropping one that
 * a recorded operation still needs.
 */
#include "gui/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Worker.h"
#include "gui/GObject.h"
#include "gui/NTexture.h"
#include "gui/Redraw.h"
#include "gui/UIConfig.h"
#include "gui/render/FontCache.h"

namespace gui {
namespace {

// Only the alpha is scaled, rounded and held in 0..255: 255 at 0.5 gives 128, 255 at 1.2 gives
// 255. A faint colour can round to 0, which callers take as nothing to draw.
SDL_Color ToSdl(Color c, float alpha) {
    return {c.r, c.g, c.b, static_cast<Uint8>(std::clamp(std::lround(c.a * alpha), 0L, 255L))};
}

// Compares with zero exactly, so the slightest rotation, a mirrored axis or a scale of 0 goes to
// the triangle path in Quad.
bool AxisAligned(const Matrix& m) {
    return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
}

// A grey copy of a picture for grayed objects (luminance, alpha kept).
SDL_Surface* GraySurface(SDL_Surface* source) {
    // RGBA32 is red, green, blue, alpha in memory order on every platform, which the byte indexes
    // below rely on. The result is a new surface that the caller frees.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, which may be larger than w * 4.
        auto* row = static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            Uint8* p = row + x * 4;
            // The weights add up to 100, so the result stays in 0..255: pure red gives 255 * 30 /
            // 100 = 76, white stays 255.
            const Uint8 g = static_cast<Uint8>((p[0] * 30 + p[1] * 59 + p[2] * 11) / 100);
            p[0] = p[1] = p[2] = g;
        }
    }
    SDL_UnlockSurface(rgba);
    return rgba;
}

// A decode asked this long ago whose picture never came (its task dropped) is asked again.
constexpr auto LOST_DECODE = std::chrono::seconds(2);

// Decodes a picture file into the texture format uploads take as they are (worker or main thread).
SDL_Surface* DecodeFile(const std::string& path) {
    // Returns null when reading or converting fails; otherwise the caller owns the surface. The
    // loaded one is freed in both outcomes of the conversion.
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    return converted;
}

// Beyond this many separate rectangles to draw again, their bounds are drawn instead.
constexpr size_t MAX_AREAS = 8;
// Rectangles this close are drawn as one (fewer passes over the operations).
constexpr int MERGE_GAP = 16;
// Drawing again more than this share of the target draws it whole.
constexpr double WHOLE_SHARE = 0.6;
// Presents whose window buffer is looked at before it is trusted to keep its pixels, and the
// rows of it looked at.
constexpr int KEPT_CHECKS = 3;
constexpr int KEPT_BAND = 48;

}  // namespace

// Right and bottom edges are exclusive, so rectangles that only touch do not overlap: {0,0,10,10}
// and {10,0,5,5} give an empty result.
SdlRenderer::PixelRect SdlRenderer::PixelRect::Intersect(const PixelRect& o) const {
    const int l = std::max(x, o.x), t = std::max(y, o.y);
    const int r = std::min(x + w, o.x + o.w), b = std::min(y + h, o.y + o.h);
    if (r <= l || b <= t) return {l, t, 0, 0};
    return {l, t, r - l, b - t};
}

// Gives the bounds of both, with any gap between them: {0,0,10,10} and {20,0,10,10} give
// {0,0,30,10}. An empty one is left out, since its corner would otherwise stretch the result.
SdlRenderer::PixelRect SdlRenderer::PixelRect::Union(const PixelRect& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    const int l = std::min(x, o.x), t = std::min(y, o.y);
    const int r = std::max(x + w, o.x + o.w), b = std::max(y + h, o.y + o.h);
    return {l, t, r - l, b - t};
}

// An empty rectangle counts as contained, wherever it lies.
bool SdlRenderer::PixelRect::Contains(const PixelRect& o) const {
    return o.Empty() || (o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h);
}

// Equal operations must paint the same pixels, as Differences leaves them undrawn. Textures are
// compared by id and not by pointer: SDL may give a new texture the address of a destroyed one,
// while ids only count up.
bool SdlRenderer::Op::operator==(const Op& o) const {
    if (kind != o.kind || opaque != o.opaque || !(color == o.color) || textureId != o.textureId ||
        !(clip == o.clip) || !(bounds == o.bounds))
        return false;
    // Only the array describes a geometry quad; source and dest are not filled in for it. For the
    // other kinds, a fill has no source to compare.
    if (kind == Kind::Geometry) return std::equal(std::begin(geometry), std::end(geometry), o.geometry);
    return dest == o.dest && (kind == Kind::Fill || source == o.source);
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, int width, int height)
    : renderer_(renderer), width_(width), height_(height), fonts_(std::make_shared<FontCache>()) {
    // IMG_Init returns the decoders that are ready, so the warning comes only when neither of the
    // two is.
    if (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) == 0)
        engine::LogWarning(std::string("UI: picture decoders not ready: ") + IMG_GetError());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // SDL's software renderer cuts scaled copies at a clip by moving their source: not pixel-exact.
    SDL_RendererInfo info{};
    // When this is false, CoverCutCopies widens the areas to be drawn again.
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name)
        exactClip_ = std::strcmp(info.name, "software") != 0;
    // The size is already set above; this call is needed for view_, which maps the design to the
    // target.
    SetTargetSize(width, height);
    // The setting is in MiB and 0 or less is raised to 1, which gives a budget of 1048576 bytes.
    const int64_t mib = engine::Settings::Inst().GetInt("render.pictures.mib", DEFAULT_PICTURE_MIB);
    SetPictureBudget(static_cast<size_t>(std::max<int64_t>(1, mib)) * 1024 * 1024);
    Pictures::Install(this);
}

// The SDL_Renderer must still exist here, because the cached textures and the frame texture belong
// to it.
SdlRenderer::~SdlRenderer() {
    Pictures::Install(nullptr);
    ClearCaches();
    DestroyFrame();
}

// When on, drawings go to a texture that ShowFrame copies to the window. When off, they go
// straight to the target, which is then taken to keep its pixels between drawings.
void SdlRenderer::SetFrameTexture(bool on) {
    frameTexture_ = windowTarget_ = on;
    if (!on) DestroyFrame();
    wholeDue_ = true;
}

// The kept pixels go with the texture, so the next drawing must be whole and all of it shown; the
// list of areas still to show no longer means anything.
void SdlRenderer::DestroyFrame() {
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = nullptr;
    wholeDue_ = true;
    showAll_ = true;
    unshown_.clear();
}

// Tells whether the pixels of the last drawing are still there to be drawn over in part. Without a
// frame texture that holds for an offscreen target or a window buffer known to keep its pixels,
// but not for another window.
bool SdlRenderer::EnsureFrame() {
    if (!frameTexture_) return !windowTarget_;
    if (frame_) return true;
    frame_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (!frame_) {
        engine::LogWarning(std::string("UI: no frame texture, every change draws the whole window: ") +
                           SDL_GetError());
        // windowTarget_ stays true, so later calls return false at the top and each drawing is
        // whole, without trying to create the texture again.
        frameTexture_ = false;
        return false;
    }
    // The frame replaces what the window buffer holds, pixel for pixel: both have the same size,
    // so nothing needs filtering.
    SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    // A new target texture has undefined content. Draw reads this flag after calling here, so the
    // first drawing into it covers everything.
    wholeDue_ = true;
    return true;
}

// Brings the window's buffer up to date from the frame texture; presenting it is left to the
// caller. Does nothing when drawings go straight into the target.
void SdlRenderer::ShowFrame() {
    if (!frame_) return;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Whether the buffer keeps its pixels between presents is the driver's affair: looked at on
    // the first few presents after one that showed all of the frame, then trusted.
    if (windowKept_ == Kept::Unknown && !showAll_ && shown_ > 0) {
        // Has to run before the copies below, which would overwrite the buffer being tested. One
        // mismatch settles the answer as No, and WindowChanged does not reopen that; Yes takes
        // KEPT_CHECKS matches.
        if (!WindowBufferMatches())
            windowKept_ = Kept::No;
        else if (++keptChecks_ >= KEPT_CHECKS)
            windowKept_ = Kept::Yes;
    }
    // Until the buffer is known to keep its pixels, the whole frame is copied each time. Once it
    // is, only the areas drawn since the last call are missing from it.
    if (showAll_ || windowKept_ != Kept::Yes) {
        SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
    } else {
        for (const PixelRect& a : unshown_) {
            const SDL_Rect r{a.x, a.y, a.w, a.h};
            SDL_RenderCopy(renderer_, frame_, &r, &r);
        }
    }
    showAll_ = false;
    unshown_.clear();
    ++shown_;
    if (windowKept_ == Kept::Yes) {
        // The buffer now holds the frame and keeps it: later drawings go straight into it.
        SDL_DestroyTexture(frame_);
        // Not done through DestroyFrame, which would make a whole drawing due: the buffer shows
        // exactly what drawnOps_ describes, so partial drawing can go on.
        frame_ = nullptr;
        frameTexture_ = windowTarget_ = false;
    }
}

// A whole drawing is due in any case. If the buffer was trusted, the frame texture is already
// gone, so the renderer goes back to using one, which EnsureFrame creates at the next Draw, and
// tests the buffer again.
void SdlRenderer::WindowChanged() {
    wholeDue_ = true;
    if (windowKept_ != Kept::Yes) return;
    windowKept_ = Kept::Unknown;
    keptChecks_ = 0;
    frameTexture_ = windowTarget_ = true;
    showAll_ = true;
    unshown_.clear();
}

// Expects the window as render target and no clip, as ShowFrame sets them, and leaves both that
// way.
bool SdlRenderer::WindowBufferMatches() {
    // A band across the middle of the window, read from the buffer and from the frame.
    const int rows = std::min(height_, KEPT_BAND);
    // With a height of 800 and 48 rows, the band starts at (800 - 48) / 2 = 376.
    const SDL_Rect band{0, (height_ - rows) / 2, width_, rows};
    std::vector<Uint32> shown(static_cast<size_t>(width_) * rows), frame(shown.size());
    const int pitch = width_ * 4;
    if (SDL_RenderReadPixels(renderer_, &band, SDL_PIXELFORMAT_RGBA32, shown.data(), pitch) != 0)
        return false;
    SDL_SetRenderTarget(renderer_, frame_);
    const bool read =
        SDL_RenderReadPixels(renderer_, &band, SDL_PIXELFORMAT_RGBA32, frame.data(), pitch) == 0;
    // Back to the window, which ShowFrame copies to next.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (!read) return false;
    long compared = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width_; ++x) {
            const PixelRect p{x, band.y + y, 1, 1};
            bool drawn = false;
            for (const PixelRect& a : unshown_) drawn = drawn || !a.Intersect(p).Empty();
            // The frame is newer than the buffer in the areas drawn since the last copy, so a
            // difference there says nothing.
            if (drawn) continue;
            const size_t i = static_cast<size_t>(y) * width_ + x;
            if (shown[i] != frame[i]) return false;
            ++compared;
        }
    // If the whole band was drawn over, no pixel could be compared, and that counts as no match.
    return compared > 0;
}

// Writes RGBA32 pixels, so the surface needs that format and at least the size of the target.
// Without a frame texture the current render target is read.
bool SdlRenderer::ReadFrame(SDL_Surface* surface) {
    if (frame_) SDL_SetRenderTarget(renderer_, frame_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels,
                                         surface->pitch) == 0;
    if (frame_) SDL_SetRenderTarget(renderer_, nullptr);
    return ok;
}

void SdlRenderer::ClearCaches() {
    for (auto& [path, p] : pictures_) {
        if (p.texture) SDL_DestroyTexture(p.texture);
        if (p.gray) SDL_DestroyTexture(p.gray);
    }
    pictures_.clear();
    pictureOrder_.clear();
    pictureBytes_ = 0;
    for (auto& [key, t] : texts_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    texts_.clear();
    textOrder_.clear();
    // The operations of the last drawing still point to the destroyed textures. A whole drawing
    // does not compare with them, and Draw records a new list before it replays anything.
    wholeDue_ = true;
}

// Sizes below 1 are raised to 1, which keeps the scale above zero for TargetToDesign. A frame
// texture of another size is dropped, and EnsureFrame makes one that fits.
void SdlRenderer::SetTargetSize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width != width_ || height != height_) DestroyFrame();
    wholeDue_ = true;
    width_ = width;
    height_ = height;
    const float dw = UIConfig::Inst().designWidth, dh = UIConfig::Inst().designHeight;
    // Fit the portrait design into the target, centred (bars on the long side).
    const float scale = std::min(width_ / dw, height_ / dh);
    // A design of 400 x 800 in a target of 1000 x 1000 gets the scale min(2.5, 1.25) = 1.25 and
    // the offset ((1000 - 500) / 2, 0) = (250, 0). Rounding down puts the design's corner on a
    // whole pixel.
    view_ = Matrix{
        scale, 0, 0, scale, std::floor((width_ - dw * scale) / 2), std::floor((height_ - dh * scale) / 2)};
}

// Points in the bars come out outside the design: with scale 1.25 and offset 250, pixel (500, 500)
// gives (200, 400), but (0, 0) gives (-200, 0).
Vec2 SdlRenderer::TargetToDesign(Vec2 pixel) const {
    return view_.Inverse().Apply(pixel);
}

// A smaller budget takes effect at once.
void SdlRenderer::SetPictureBudget(size_t bytes) {
    budget_ = bytes;
    Trim();
}

// A path already cached, even as a failed picture without texture, or already being decoded is not
// asked for again.
void SdlRenderer::Preload(const std::string& path) {
    if (!decodeAhead_ || pictures_.count(path) || decoding_.count(path)) return;
    StartDecode(path);
}

void SdlRenderer::StartDecode(const std::string& path) {
    // The time lets LoadPicture ask again when no answer comes; asking again starts the wait anew.
    decoding_[path] = std::chrono::steady_clock::now();
    using Decoded = std::shared_ptr<SDL_Surface>;
    // The decoding function holds only the path and touches nothing of the renderer. The texture
    // is made in the second function, as SDL's render calls belong to the renderer's own thread.
    // The shared pointer frees the surface when its last holder lets go.
    engine::Worker::Run<Decoded>(
        [path] { return Decoded(DecodeFile(path), SDL_FreeSurface); },
        [this, path](Decoded surface) {
            decoding_.erase(path);
            if (pictures_.count(path)) return;  // a complete drawing decoded it meanwhile
            if (!surface) {
                engine::LogWarning("UI: cannot decode picture '" + path + "': " + IMG_GetError());
                return;
            }
            AddPicture(path, surface.get());
            Trim();
            Redraw::Mark();  // what stood in for it is replaced by the picture
        },
        alive_);
}

void SdlRenderer::ReleaseUnused() {
    releaseUnused_ = true;
    wholeDue_ = true;  // rare, and then no partial drawing can rest on a picture let go
    Redraw::Mark();    // the next drawing tells which pictures are still in use
}

// The path must not be in the cache yet, or its old texture and its place in the order would be
// lost. A null surface is stored as an entry without texture and with 0 bytes, so LoadPicture
// finds it and does not decode a broken file at every drawing. The surface stays the caller's.
SdlRenderer::Picture& SdlRenderer::AddPicture(const std::string& path, SDL_Surface* surface) {
    Picture p;
    if (surface) {
        p.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        p.width = surface->w;
        p.height = surface->h;
        if (p.texture) {
            SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
            // Counted at four bytes a pixel: 100 x 50 takes 20000 bytes of the budget.
            p.bytes = static_cast<size_t>(p.width) * p.height * 4;
            p.id = nextTextureId_++;
        }
    }
    pictureOrder_.push_front(path);
    p.lru = pictureOrder_.begin();
    // Not drawn yet; LoadPicture puts in the number of the drawing that uses it.
    p.drawnIn = 0;
    pictureBytes_ += p.bytes;
    return pictures_[path] = p;
}

void SdlRenderer::DropPicture(const std::string& path) {
    auto it = pictures_.find(path);
    if (it == pictures_.end()) return;
    Picture& p = it->second;
    if (p.texture) SDL_DestroyTexture(p.texture);
    if (p.gray) SDL_DestroyTexture(p.gray);
    // p.bytes includes the grey copy if one was made, so the total stays right for both textures.
    pictureBytes_ -= p.bytes;
    pictureOrder_.erase(p.lru);
    pictures_.erase(it);
}

void SdlRenderer::Trim() {
    // From the least recently drawn; what the drawing under way uses stays, over the budget if need be.
    auto it = pictureOrder_.end();
    while (pictureBytes_ > budget_ && it != pictureOrder_.begin()) {
        --it;
        auto found = pictures_.find(*it);
        // Recorded operations hold the bare texture pointer until Replay, so a picture of this
        // drawing must not go. Before the first drawing, at 0, nothing is in use.
        if (found != pictures_.end() && found->second.drawnIn == drawSerial_ && drawSerial_ != 0) continue;
        // A copy, because DropPicture erases the list node this string lives in.
        const std::string path = *it;
        // Steps off the node before it is erased. With the order A, B, C and C dropped, this is
        // the end, and the next step back reaches B.
        it = std::next(it);
        DropPicture(path);
    }
}

// Records the whole tree every time, even if little or nothing is then painted, and returns
// whether anything was. With complete set, pictures not yet cached are decoded on the spot and the
// whole target is painted.
bool SdlRenderer::Draw(GObject& root, bool complete) {
    // Comes before any recording: the caches compare with this number to tell what the current
    // drawing uses.
    ++drawSerial_;
    drawComplete_ = complete;
    clips_.clear();
    ops_.clear();
    // The bars around the design area keep the background; the design area itself is white.
    Op clear;
    // Written without blending, so every area replayed starts from plain colours and not from the
    // last picture, over which translucent parts would build up.
    clear.opaque = true;
    clear.color = background_;
    clear.clip = clear.dest = {0, 0, width_, height_};
    Record(clear);
    const Rect design = view_.Bounds({0, 0, UIConfig::Inst().designWidth, UIConfig::Inst().designHeight});
    // Stays on the stack while the tree draws, so nothing of it reaches the bars.
    PushClip(design);
    Op white;
    white.opaque = true;
    white.color = {255, 255, 255, 255};
    white.clip = {0, 0, width_, height_};
    white.dest = ClipPixels();
    Record(white);
    root.Draw(*this, view_, 1);
    PopClip();

    // A window's own buffer is not kept between presents: without a frame texture, any change draws it all.
    const bool kept = EnsureFrame();
    std::vector<PixelRect> areas;
    if (wholeDue_ || complete || !kept)
        areas.push_back({0, 0, width_, height_});
    else
        areas = Differences();
    const bool drew = !areas.empty();
    // Nothing differs: not even a change of target reaches the driver.
    if (drew) {
        // Without a frame texture the current target is drawn into directly.
        if (frame_) SDL_SetRenderTarget(renderer_, frame_);
        lastDrawnPixels_ = 0;
        for (PixelRect& area : areas) {
            // May enlarge the area, so the pixel count and the list for ShowFrame are taken after
            // it. Areas may then overlap, which does no harm: each replay begins again with the
            // opaque fills.
            CoverCutCopies(area);
            Replay(area);
            lastDrawnPixels_ += static_cast<int64_t>(area.w) * area.h;
            if (area == PixelRect{0, 0, width_, height_}) showAll_ = true;
            unshown_.push_back(area);
        }
        if (unshown_.size() > MAX_AREAS * 2) showAll_ = true;
        if (frame_) SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        wholeDue_ = false;
        // From here drawnOps_ describes the pixels on the target. When nothing was drawn the two
        // lists are alike, so the old one can stay.
        std::swap(ops_, drawnOps_);
    }

    if (releaseUnused_) {
        releaseUnused_ = false;
        std::vector<std::string> unused;
        for (auto& [path, p] : pictures_)
            if (p.drawnIn != drawSerial_) unused.push_back(path);
        // Done after the replay, and the list just recorded refers only to pictures marked with
        // this drawing's number, so no texture still to be drawn is destroyed.
        for (const auto& path : unused) DropPicture(path);
        engine::LogInfo("UI: let go of " + std::to_string(unused.size()) + " decoded pictures");
    }
    Trim();
    return drew;
}

// Returns the areas where the recorded list would paint something else than the last one did;
// empty when the two are equal.
std::vector<SdlRenderer::PixelRect> SdlRenderer::Differences() const {
    std::vector<PixelRect> areas;
    auto add = [&](const PixelRect& r) {
        if (r.Empty()) return;
        for (PixelRect& a : areas) {
            // A gap below MERGE_GAP joins two areas: {0,0,10,10} widens to an edge at 26, so one
            // starting at x = 25 joins it and one starting at 26 stays apart.
            const PixelRect near{a.x - MERGE_GAP, a.y - MERGE_GAP, a.w + 2 * MERGE_GAP, a.h + 2 * MERGE_GAP};
            if (!near.Intersect(r).Empty()) {
                a = a.Union(r);
                return;
            }
        }
        areas.push_back(r);
    };
    // Operations alike at both ends are matched in order; in between, the same number on both
    // sides are matched one to one, and otherwise none is. A pixel that no unmatched operation
    // touches is drawn by the same operations in the same order as before.
    const std::vector<Op>& was = drawnOps_;
    const std::vector<Op>& now = ops_;
    size_t head = 0;
    while (head < was.size() && head < now.size() && was[head] == now[head]) ++head;
    size_t tail = 0;
    // The limits keep the tail from counting operations already in the head: A A against A A A
    // gives head 2 and tail 0, which leaves the third A as the difference.
    while (tail < was.size() - head && tail < now.size() - head &&
           was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    // A B C D against A X C D gives head 1 and tail 2, so B and X are compared. A B C D against A
    // B E C D gives head 2 and tail 2, which leaves only E to draw.
    const size_t wasEnd = was.size() - tail, nowEnd = now.size() - tail;
    if (wasEnd - head == nowEnd - head) {
        for (size_t i = head; i < wasEnd; ++i)
            if (!(was[i] == now[i])) {
                // Both places count: the old one must show what lies beneath, the new one must be
                // painted.
                add(was[i].bounds);
                add(now[i].bounds);
            }
    } else {
        for (size_t i = head; i < wasEnd; ++i) add(was[i].bounds);
        for (size_t i = head; i < nowEnd; ++i) add(now[i].bounds);
    }
    // Merging may have made rectangles that overlap others: merge those again.
    for (bool merged = true; merged;) {
        // The search starts over after each merge, as the indexes have shifted. It ends because
        // every merge leaves one rectangle fewer.
        merged = false;
        for (size_t i = 0; i < areas.size() && !merged; ++i)
            for (size_t j = i + 1; j < areas.size() && !merged; ++j)
                if (!areas[i].Intersect(areas[j]).Empty()) {
                    areas[i] = areas[i].Union(areas[j]);
                    areas.erase(areas.begin() + static_cast<long>(j));
                    merged = true;
                }
    }
    // No two areas overlap any more, so no pixel is counted twice.
    int64_t pixels = 0;
    PixelRect all;
    for (const PixelRect& a : areas) {
        pixels += static_cast<int64_t>(a.w) * a.h;
        all = all.Union(a);
    }
    if (areas.size() > MAX_AREAS) areas = {all};
    // Judged by the separate areas' sum, even if their bounds have replaced them: in a target of
    // 1000 x 1000, more than 600000 pixels draws it whole.
    if (pixels > WHOLE_SHARE * width_ * height_) areas = {{0, 0, width_, height_}};
    return areas;
}

// Grows the area until it cuts through no scaled copy or textured quad. An area {0,0,50,50} that
// meets a scaled copy at {40,0,60,40} becomes {0,0,100,50}. The larger area may cut further ones,
// so the list is gone through until nothing changes.
void SdlRenderer::CoverCutCopies(PixelRect& area) const {
    if (exactClip_) return;
    for (bool grown = true; grown;) {
        grown = false;
        for (const Op& op : ops_) {
            if (op.kind == Op::Kind::Fill || area.Contains(op.bounds) || area.Intersect(op.bounds).Empty())
                continue;
            // Copies at their own size are exact under any clip and need no growing.
            if (op.kind == Op::Kind::Copy && op.source.w == op.dest.w && op.source.h == op.dest.h) continue;
            area = area.Union(op.bounds);
            grown = true;
        }
    }
}

// Paints the recorded operations in their order, cut to the area. The order matters, as later ones
// blend over earlier ones.
void SdlRenderer::Replay(const PixelRect& area) {
    // Equal to no clip that gets past the empty test, so the first operation sets its clip
    // whatever SDL had before.
    PixelRect applied{-1, -1, -1, -1};
    for (const Op& op : ops_) {
        const PixelRect clip = op.clip.Intersect(area);
        if (clip.Empty() || op.bounds.Intersect(area).Empty()) continue;
        if (!(clip == applied)) {
            const SDL_Rect r{clip.x, clip.y, clip.w, clip.h};
            SDL_RenderSetClipRect(renderer_, &r);
            applied = clip;
        }
        const Color& c = op.color;
        switch (op.kind) {
            case Op::Kind::Fill: {
                const SDL_Rect dst{op.dest.x, op.dest.y, op.dest.w, op.dest.h};
                if (op.opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
                SDL_RenderFillRect(renderer_, &dst);
                // Blending is the renderer's normal state, set in the constructor, and the next
                // translucent fill counts on it.
                if (op.opaque) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                break;
            }
            case Op::Kind::Copy: {
                const SDL_Rect src{op.source.x, op.source.y, op.source.w, op.source.h};
                const SDL_Rect dst{op.dest.x, op.dest.y, op.dest.w, op.dest.h};
                // The tint is kept in the texture, and several operations may share one texture
                // with different colours, so it is set before every copy.
                SDL_SetTextureColorMod(op.texture, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(op.texture, c.a);
                SDL_RenderCopy(renderer_, op.texture, &src, &dst);
                break;
            }
            case Op::Kind::Geometry: {
                SDL_Vertex v[4];
                for (int i = 0; i < 4; ++i) {
                    // Each corner takes four floats, x, y, u and v, in the order Quad wrote them.
                    v[i].position = {op.geometry[i * 4], op.geometry[i * 4 + 1]};
                    v[i].color = {c.r, c.g, c.b, c.a};
                    v[i].tex_coord = {op.geometry[i * 4 + 2], op.geometry[i * 4 + 3]};
                }
                const int indices[6] = {0, 1, 2, 0, 2, 3};
                if (op.texture) {
                    // The vertices already carry the tint. One left in the texture by an earlier
                    // copy would be multiplied in as well.
                    SDL_SetTextureColorMod(op.texture, 255, 255, 255);
                    SDL_SetTextureAlphaMod(op.texture, 255);
                }
                SDL_RenderGeometry(renderer_, op.texture, v, 4, indices, 6);
                break;
            }
        }
    }
}

// Rounds outward, so pixels partly inside the clip are drawn: 10.4 to 20.2 becomes x = 10 and
// width 11. The result never leaves the target.
SdlRenderer::PixelRect SdlRenderer::ClipPixels() const {
    const PixelRect target{0, 0, width_, height_};
    if (clips_.empty()) return target;
    const Rect& c = clips_.back();
    const int x = static_cast<int>(std::floor(c.x)), y = static_cast<int>(std::floor(c.y));
    return PixelRect{x, y, std::max(0, static_cast<int>(std::ceil(c.Right())) - x),
                     std::max(0, static_cast<int>(std::ceil(c.Bottom())) - y)}
        .Intersect(target);
}

// Geometry brings its own bounds from Quad. Operations that touch no pixel are dropped here, so
// each one in ops_ has bounds that are not empty.
void SdlRenderer::Record(Op& op) {
    if (op.kind != Op::Kind::Geometry) op.bounds = op.dest.Intersect(op.clip);
    if (op.bounds.Empty()) return;
    ops_.push_back(op);
}

// Takes target pixels, not local coordinates. Cutting by the enclosing clip keeps a nested one
// from reaching beyond its parent; each push needs its PopClip.
void SdlRenderer::PushClip(const Rect& rect) {
    clips_.push_back(clips_.empty() ? rect : clips_.back().Intersect(rect));
}

void SdlRenderer::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
}

// The exact clip with its fractions; ClipPixels gives the rounded one used for drawing.
Rect SdlRenderer::CurrentClip() const {
    return clips_.empty() ? Rect{0, 0, static_cast<float>(width_), static_cast<float>(height_)}
                          : clips_.back();
}

// Turns one rectangle into one operation. dest is in local coordinates that m takes to output
// pixels, source is in pixels of the texture; without a texture the rectangle is filled with the
// colour.
void SdlRenderer::Quad(SDL_Texture* texture, uint64_t textureId, const Rect& source, float texW, float texH,
                       const Rect& dest, const Matrix& m, Color color) {
    Op op;
    op.color = color;
    op.texture = texture;
    op.textureId = textureId;
    op.clip = ClipPixels();
    if (op.clip.Empty()) return;
    if (AxisAligned(m)) {
        // Edges snapped to whole pixels: the pixels whose centres the quad covers.
        const Vec2 p = m.Apply({dest.x, dest.y});
        // Edges are rounded, not sizes, so neighbours that share an edge leave no gap: 10.4 to
        // 20.6 becomes 10 to 21, and the next starts at 21. A sliver from 10.1 to 10.4 gets width
        // 0 and is dropped by Record.
        const int x0 = static_cast<int>(std::lround(p.x)), y0 = static_cast<int>(std::lround(p.y));
        const int x1 = static_cast<int>(std::lround(p.x + dest.width * m.a));
        const int y1 = static_cast<int>(std::lround(p.y + dest.height * m.d));
        op.kind = texture ? Op::Kind::Copy : Op::Kind::Fill;
        op.dest = {x0, y0, x1 - x0, y1 - y0};
        if (texture)
            op.source = {static_cast<int>(source.x), static_cast<int>(source.y),
                         static_cast<int>(source.width), static_cast<int>(source.height)};
        Record(op);
        return;
    }
    // Rotated, mirrored or skewed: two textured triangles.
    const Vec2 corners[4] = {m.Apply({dest.x, dest.y}), m.Apply({dest.Right(), dest.y}),
                             m.Apply({dest.Right(), dest.Bottom()}), m.Apply({dest.x, dest.Bottom()})};
    // SDL_RenderGeometry wants texture coordinates as shares of the size: 32 in a width of 128
    // gives 0.25. A plain fill passes size 0, so the division is skipped.
    const float u0 = texW > 0 ? source.x / texW : 0, v0 = texH > 0 ? source.y / texH : 0;
    const float u1 = texW > 0 ? source.Right() / texW : 1, v1 = texH > 0 ? source.Bottom() / texH : 1;
    const Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    float l = corners[0].x, t = corners[0].y, r = l, b = t;
    for (int i = 0; i < 4; ++i) {
        op.geometry[i * 4] = corners[i].x;
        op.geometry[i * 4 + 1] = corners[i].y;
        op.geometry[i * 4 + 2] = uv[i].x;
        op.geometry[i * 4 + 3] = uv[i].y;
        l = std::min(l, corners[i].x);
        t = std::min(t, corners[i].y);
        r = std::max(r, corners[i].x);
        b = std::max(b, corners[i].y);
    }
    op.kind = Op::Kind::Geometry;
    // A pixel of margin: rasterising may touch the pixels the edges pass through.
    const int x0 = static_cast<int>(std::floor(l)) - 1, y0 = static_cast<int>(std::floor(t)) - 1;
    // With corners from 10.3 to 20.2 the left is 10 - 1 = 9 and the right 21 + 1 = 22, a width of
    // 13.
    op.bounds =
        PixelRect{x0, y0, static_cast<int>(std::ceil(r)) + 1 - x0, static_cast<int>(std::ceil(b)) + 1 - y0}
            .Intersect(op.clip);
    Record(op);
}

// Id 0 goes with having no texture. A colour that ends up fully transparent records nothing.
void SdlRenderer::FillRect(const Rect& local, const Matrix& m, Color color, float alpha) {
    const SDL_Color c = ToSdl(color, alpha);
    if (c.a == 0) return;
    Quad(nullptr, 0, {}, 0, 0, local, m, {c.r, c.g, c.b, c.a});
}

// The line lies inside the rectangle and is at most half its shorter side: a line of 8 in 100 x 10
// becomes 5, so top and bottom meet and the sides get height 0.
void SdlRenderer::StrokeRect(const Rect& r, const Matrix& m, float line, Color color, float alpha) {
    line = std::min({line, r.width / 2, r.height / 2});
    if (line <= 0) return;
    FillRect({r.x, r.y, r.width, line}, m, color, alpha);
    FillRect({r.x, r.Bottom() - line, r.width, line}, m, color, alpha);
    // The sides leave out the rows of the top and bottom strips, or a translucent colour would be
    // blended twice in the corners.
    FillRect({r.x, r.y + line, line, r.height - 2 * line}, m, color, alpha);
    FillRect({r.Right() - line, r.y + line, line, r.height - 2 * line}, m, color, alpha);
}

// Returns the cached picture, or null when there is nothing to draw: it is still being decoded or
// could not be decoded.
SdlRenderer::Picture* SdlRenderer::LoadPicture(const NTexture& texture, bool grayed) {
    const std::string& path = texture.Path();
    auto it = pictures_.find(path);
    if (it == pictures_.end()) {
        if (decodeAhead_ && texture.DecodeAhead() && !drawComplete_) {
            // Not ready: draw nothing in its place this time, never decode it over a frame.
            auto asked = decoding_.find(path);
            if (asked == decoding_.end() || std::chrono::steady_clock::now() - asked->second > LOST_DECODE)
                StartDecode(path);
            return nullptr;
        }
        // Reached when decoding ahead is off for the renderer or this texture, or when the drawing
        // must be complete. A failure is stored too, so it is logged once while the entry lasts.
        SDL_Surface* surface = DecodeFile(path);
        if (!surface) engine::LogWarning("UI: cannot decode picture '" + path + "': " + IMG_GetError());
        AddPicture(path, surface);
        if (surface) SDL_FreeSurface(surface);
        it = pictures_.find(path);
    }
    Picture& p = it->second;
    if (p.drawnIn != drawSerial_) {
        p.drawnIn = drawSerial_;
        // Moves the node to the front without copying it, so p.lru stays valid. Once per drawing
        // is enough, however often the picture is used.
        pictureOrder_.splice(pictureOrder_.begin(), pictureOrder_, p.lru);
    }
    if (grayed && p.texture && !p.gray) {
        // The decoded pixels are not kept beside the texture, so the first grayed use reads the
        // file again. If that fails, p.gray stays null and DrawTexture uses the coloured picture.
        if (SDL_Surface* surface = IMG_Load(path.c_str())) {
            if (SDL_Surface* gray = GraySurface(surface)) {
                p.gray = SDL_CreateTextureFromSurface(renderer_, gray);
                if (p.gray) {
                    SDL_SetTextureBlendMode(p.gray, SDL_BLENDMODE_BLEND);
                    SDL_SetTextureScaleMode(p.gray, SDL_ScaleModeLinear);
                    const size_t bytes = static_cast<size_t>(gray->w) * gray->h * 4;
                    p.bytes += bytes;
                    pictureBytes_ += bytes;
                    // Its own id makes the operation differ when an object turns grey or back, so
                    // that place is drawn again.
                    p.grayId = nextTextureId_++;
                }
                SDL_FreeSurface(gray);
            }
            SDL_FreeSurface(surface);
        }
    }
    return p.texture ? &p : nullptr;
}

void SdlRenderer::DrawTexture(const NTexture& texture, const Rect& source, const Rect& dest, const Matrix& m,
                              Color tint, float alpha, bool grayed) {
    const SDL_Color c = ToSdl(tint, alpha);
    if (c.a == 0 || dest.width <= 0 || dest.height <= 0) return;
    Picture* p = LoadPicture(texture, grayed);
    if (!p) return;
    const bool gray = grayed && p->gray;
    SDL_Texture* t = gray ? p->gray : p->texture;
    // Sizes read from headers and decoded sizes agree; scale the source if they ever do not.
    Rect src = source;
    if (texture.Width() != p->width && texture.Width() > 0) {
        // A header width of 100 with a decoded width of 200 doubles the source, so x = 10 and
        // width 20 become 20 and 40.
        const float sx = static_cast<float>(p->width) / texture.Width(),
                    sy = static_cast<float>(p->height) / texture.Height();
        src = {source.x * sx, source.y * sy, source.width * sx, source.height * sy};
    }
    Quad(t, gray ? p->grayId : p->id, src, static_cast<float>(p->width), static_cast<float>(p->height), dest,
         m, {c.r, c.g, c.b, c.a});
}

SdlRenderer::TextImage* SdlRenderer::RenderText(const std::string& utf8, const TextStyle& style) {
    TextStyle key = style;
    // The colour is left out of the key, so the same words in two colours share one texture.
    key.color = {255, 255, 255, 255};  // glyphs are white and tinted when drawn
    const std::string cacheKey = fonts_->Key(key) + '\x1f' + utf8;
    if (auto it = texts_.find(cacheKey); it != texts_.end()) {
        textOrder_.splice(textOrder_.begin(), textOrder_, it->second.lru);
        it->second.usedIn = drawSerial_;
        // A text that could not be rendered is cached without texture and not tried again while
        // its entry lasts.
        return it->second.texture ? &it->second : nullptr;
    }
    TextImage image;
    if (TTF_Font* font = fonts_->Get(key)) {
        if (SDL_Surface* surface =
                TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255})) {
            image.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            image.width = surface->w;
            image.height = surface->h;
            if (image.texture) SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_BLEND);
            image.id = nextTextureId_++;
            SDL_FreeSurface(surface);
        }
    }
    // The oldest goes, unless the drawing being recorded uses it (its texture is drawn after).
    if (texts_.size() >= MAX_TEXTS) {
        // At most one entry goes for each new text, so a drawing that uses more than MAX_TEXTS
        // lets the cache grow past that number.
        auto old = texts_.find(textOrder_.back());
        if (old != texts_.end() && old->second.usedIn != drawSerial_) {
            if (old->second.texture) SDL_DestroyTexture(old->second.texture);
            texts_.erase(old);
            textOrder_.pop_back();
        }
    }
    textOrder_.push_front(cacheKey);
    image.lru = textOrder_.begin();
    image.usedIn = drawSerial_;
    // The cache now owns the texture; the pointer returned is good until the entry is evicted or
    // ClearCaches runs.
    auto& stored = texts_[cacheKey] = image;
    return stored.texture ? &stored : nullptr;
}

// origin is the top left corner of the rendered image, not the baseline. One image pixel counts as
// one local unit, so a matrix that scales also stretches the rendered glyphs.
void SdlRenderer::DrawText(const std::string& utf8, const TextStyle& style, Vec2 origin, const Matrix& m,
                           float alpha) {
    const SDL_Color c = ToSdl(style.color, alpha);
    if (c.a == 0 || utf8.empty()) return;
    TextImage* image = RenderText(utf8, style);
    if (!image) return;
    const Rect dest{origin.x, origin.y, static_cast<float>(image->width), static_cast<float>(image->height)};
    const float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
    Quad(image->texture, image->id, {0, 0, w, h}, w, h, dest, m, {c.r, c.g, c.b, c.a});
}

}  // namespace gui
