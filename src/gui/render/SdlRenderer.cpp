#include "gui/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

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

SDL_Color ToSdl(Color c, float alpha) {
    return {c.r, c.g, c.b, static_cast<Uint8>(std::clamp(std::lround(c.a * alpha), 0L, 255L))};
}

bool AxisAligned(const Matrix& m) {
    return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
}

// A grey copy of a picture for grayed objects (luminance, alpha kept).
SDL_Surface* GraySurface(SDL_Surface* source) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        auto* row = static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            Uint8* p = row + x * 4;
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
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    return converted;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, int width, int height)
    : renderer_(renderer), width_(width), height_(height), fonts_(std::make_shared<FontCache>()) {
    if (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) == 0)
        engine::LogWarning(std::string("UI: picture decoders not ready: ") + IMG_GetError());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SetTargetSize(width, height);
    const int64_t mib = engine::Settings::Inst().GetInt("render.pictures.mib", DEFAULT_PICTURE_MIB);
    SetPictureBudget(static_cast<size_t>(std::max<int64_t>(1, mib)) * 1024 * 1024);
    Pictures::Install(this);
}

SdlRenderer::~SdlRenderer() {
    Pictures::Install(nullptr);
    ClearCaches();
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
}

void SdlRenderer::SetTargetSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    const float dw = UIConfig::Inst().designWidth, dh = UIConfig::Inst().designHeight;
    // Fit the portrait design into the target, centred (bars on the long side).
    const float scale = std::min(width_ / dw, height_ / dh);
    view_ = Matrix{
        scale, 0, 0, scale, std::floor((width_ - dw * scale) / 2), std::floor((height_ - dh * scale) / 2)};
}

Vec2 SdlRenderer::TargetToDesign(Vec2 pixel) const {
    return view_.Inverse().Apply(pixel);
}

void SdlRenderer::SetPictureBudget(size_t bytes) {
    budget_ = bytes;
    Trim();
}

void SdlRenderer::Preload(const std::string& path) {
    if (!decodeAhead_ || pictures_.count(path) || decoding_.count(path)) return;
    StartDecode(path);
}

void SdlRenderer::StartDecode(const std::string& path) {
    decoding_[path] = std::chrono::steady_clock::now();
    using Decoded = std::shared_ptr<SDL_Surface>;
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
    Redraw::Mark();  // the next drawing tells which pictures are still in use
}

SdlRenderer::Picture& SdlRenderer::AddPicture(const std::string& path, SDL_Surface* surface) {
    Picture p;
    if (surface) {
        p.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        p.width = surface->w;
        p.height = surface->h;
        if (p.texture) {
            SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
            p.bytes = static_cast<size_t>(p.width) * p.height * 4;
        }
    }
    pictureOrder_.push_front(path);
    p.lru = pictureOrder_.begin();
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
        if (found != pictures_.end() && found->second.drawnIn == drawSerial_ && drawSerial_ != 0) continue;
        const std::string path = *it;
        it = std::next(it);
        DropPicture(path);
    }
}

void SdlRenderer::Draw(GObject& root, bool complete) {
    ++drawSerial_;
    drawComplete_ = complete;
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, background_.r, background_.g, background_.b, background_.a);
    SDL_RenderClear(renderer_);
    // The design area itself is white; the bars around it keep the background.
    const Rect design = view_.Bounds({0, 0, UIConfig::Inst().designWidth, UIConfig::Inst().designHeight});
    SDL_FRect area{design.x, design.y, design.width, design.height};
    SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
    SDL_RenderFillRectF(renderer_, &area);
    PushClip(design);
    root.Draw(*this, view_, 1);
    PopClip();
    if (releaseUnused_) {
        releaseUnused_ = false;
        std::vector<std::string> unused;
        for (auto& [path, p] : pictures_)
            if (p.drawnIn != drawSerial_) unused.push_back(path);
        for (const auto& path : unused) DropPicture(path);
        engine::LogInfo("UI: let go of " + std::to_string(unused.size()) + " decoded pictures");
    }
    Trim();
}

void SdlRenderer::ApplyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const Rect& c = clips_.back();
    SDL_Rect r{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
               std::max(0, static_cast<int>(std::ceil(c.Right()) - std::floor(c.x))),
               std::max(0, static_cast<int>(std::ceil(c.Bottom()) - std::floor(c.y)))};
    SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderer::PushClip(const Rect& rect) {
    clips_.push_back(clips_.empty() ? rect : clips_.back().Intersect(rect));
    ApplyClip();
}

void SdlRenderer::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
    ApplyClip();
}

Rect SdlRenderer::CurrentClip() const {
    return clips_.empty() ? Rect{0, 0, static_cast<float>(width_), static_cast<float>(height_)}
                          : clips_.back();
}

void SdlRenderer::Quad(SDL_Texture* texture, const Rect& source, float texW, float texH, const Rect& dest,
                       const Matrix& m, Color color) {
    if (AxisAligned(m)) {
        const Vec2 p = m.Apply({dest.x, dest.y});
        SDL_FRect dst{p.x, p.y, dest.width * m.a, dest.height * m.d};
        const Rect clip = CurrentClip();
        if (dst.x > clip.Right() || dst.y > clip.Bottom() || dst.x + dst.w < clip.x || dst.y + dst.h < clip.y)
            return;
        if (!texture) {
            SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(renderer_, &dst);
            return;
        }
        SDL_Rect src{static_cast<int>(source.x), static_cast<int>(source.y), static_cast<int>(source.width),
                     static_cast<int>(source.height)};
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
        SDL_RenderCopyF(renderer_, texture, &src, &dst);
        return;
    }
    // Rotated, mirrored or skewed: two textured triangles.
    const Vec2 corners[4] = {m.Apply({dest.x, dest.y}), m.Apply({dest.Right(), dest.y}),
                             m.Apply({dest.Right(), dest.Bottom()}), m.Apply({dest.x, dest.Bottom()})};
    const float u0 = texW > 0 ? source.x / texW : 0, v0 = texH > 0 ? source.y / texH : 0;
    const float u1 = texW > 0 ? source.Right() / texW : 1, v1 = texH > 0 ? source.Bottom() / texH : 1;
    const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = {corners[i].x, corners[i].y};
        v[i].color = {color.r, color.g, color.b, color.a};
        v[i].tex_coord = uv[i];
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    SDL_RenderGeometry(renderer_, texture, v, 4, indices, 6);
}

void SdlRenderer::FillRect(const Rect& local, const Matrix& m, Color color, float alpha) {
    const SDL_Color c = ToSdl(color, alpha);
    if (c.a == 0) return;
    Quad(nullptr, {}, 0, 0, local, m, {c.r, c.g, c.b, c.a});
}

void SdlRenderer::StrokeRect(const Rect& r, const Matrix& m, float line, Color color, float alpha) {
    line = std::min({line, r.width / 2, r.height / 2});
    if (line <= 0) return;
    FillRect({r.x, r.y, r.width, line}, m, color, alpha);
    FillRect({r.x, r.Bottom() - line, r.width, line}, m, color, alpha);
    FillRect({r.x, r.y + line, line, r.height - 2 * line}, m, color, alpha);
    FillRect({r.Right() - line, r.y + line, line, r.height - 2 * line}, m, color, alpha);
}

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
        SDL_Surface* surface = DecodeFile(path);
        if (!surface) engine::LogWarning("UI: cannot decode picture '" + path + "': " + IMG_GetError());
        AddPicture(path, surface);
        if (surface) SDL_FreeSurface(surface);
        it = pictures_.find(path);
    }
    Picture& p = it->second;
    if (p.drawnIn != drawSerial_) {
        p.drawnIn = drawSerial_;
        pictureOrder_.splice(pictureOrder_.begin(), pictureOrder_, p.lru);
    }
    if (grayed && p.texture && !p.gray) {
        if (SDL_Surface* surface = IMG_Load(path.c_str())) {
            if (SDL_Surface* gray = GraySurface(surface)) {
                p.gray = SDL_CreateTextureFromSurface(renderer_, gray);
                if (p.gray) {
                    SDL_SetTextureBlendMode(p.gray, SDL_BLENDMODE_BLEND);
                    SDL_SetTextureScaleMode(p.gray, SDL_ScaleModeLinear);
                    const size_t bytes = static_cast<size_t>(gray->w) * gray->h * 4;
                    p.bytes += bytes;
                    pictureBytes_ += bytes;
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
    SDL_Texture* t = grayed && p->gray ? p->gray : p->texture;
    // Sizes read from headers and decoded sizes agree; scale the source if they ever do not.
    Rect src = source;
    if (texture.Width() != p->width && texture.Width() > 0) {
        const float sx = static_cast<float>(p->width) / texture.Width(),
                    sy = static_cast<float>(p->height) / texture.Height();
        src = {source.x * sx, source.y * sy, source.width * sx, source.height * sy};
    }
    Quad(t, src, static_cast<float>(p->width), static_cast<float>(p->height), dest, m, {c.r, c.g, c.b, c.a});
}

SdlRenderer::TextImage* SdlRenderer::RenderText(const std::string& utf8, const TextStyle& style) {
    TextStyle key = style;
    key.color = {255, 255, 255, 255};  // glyphs are white and tinted when drawn
    const std::string cacheKey = fonts_->Key(key) + '\x1f' + utf8;
    if (auto it = texts_.find(cacheKey); it != texts_.end()) {
        textOrder_.splice(textOrder_.begin(), textOrder_, it->second.lru);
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
            SDL_FreeSurface(surface);
        }
    }
    if (texts_.size() >= MAX_TEXTS) {
        const std::string oldest = textOrder_.back();
        textOrder_.pop_back();
        if (auto old = texts_.find(oldest); old != texts_.end()) {
            if (old->second.texture) SDL_DestroyTexture(old->second.texture);
            texts_.erase(old);
        }
    }
    textOrder_.push_front(cacheKey);
    image.lru = textOrder_.begin();
    auto& stored = texts_[cacheKey] = image;
    return stored.texture ? &stored : nullptr;
}

void SdlRenderer::DrawText(const std::string& utf8, const TextStyle& style, Vec2 origin, const Matrix& m,
                           float alpha) {
    const SDL_Color c = ToSdl(style.color, alpha);
    if (c.a == 0 || utf8.empty()) return;
    TextImage* image = RenderText(utf8, style);
    if (!image) return;
    const Rect dest{origin.x, origin.y, static_cast<float>(image->width), static_cast<float>(image->height)};
    const float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
    Quad(image->texture, {0, 0, w, h}, w, h, dest, m, {c.r, c.g, c.b, c.a});
}

}  // namespace gui
