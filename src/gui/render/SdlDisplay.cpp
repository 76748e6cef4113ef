#include "gui/render/SdlDisplay.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/MainQueue.h"
#include "gui/GRoot.h"
#include "gui/Redraw.h"
#include "gui/TextMeasurer.h"
#include "gui/UIConfig.h"
#include "gui/render/SdlRenderer.h"
#include "gui/render/SdlTextMeasurer.h"

namespace gui {
namespace {

// The event type that wakes the window's event wait for a post to MainQueue.
Uint32 g_wakeEvent = 0;

void PushWakeEvent() {
    if (g_wakeEvent == 0) return;
    SDL_Event e{};
    e.type = g_wakeEvent;
    SDL_PushEvent(&e);  // thread-safe
}

// An idle loop sleeps on SDL's event queue; a post to MainQueue pushes an event to end the sleep.
void WaitOnSdlEvents(engine::Loop& loop) {
    if (g_wakeEvent == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type != static_cast<Uint32>(-1)) g_wakeEvent = type;
    }
    engine::MainQueue::SetWakeHook(&PushWakeEvent);
    loop.SetWaitHook([](double seconds) {
        // Peeks only: the events stay queued for PumpEvents in the next frame.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(seconds * 1000)));
    });
}

}  // namespace

SdlDisplay::SdlDisplay() = default;

SdlDisplay::~SdlDisplay() {
    Close();
}

void SdlDisplay::Close() {
    Detach();
    if (painter_) {
        // Layout goes back to the estimate once the fonts are gone.
        TextMeasurer::Install(nullptr);
        painter_.reset();
    }
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
    if (eventsStarted_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    eventsStarted_ = false;
}

bool SdlDisplay::InitRenderer() {
    int w = 0, h = 0;
    if (window_)
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    else {
        w = surface_->w;
        h = surface_->h;
    }
    painter_ = std::make_unique<SdlRenderer>(renderer_, w, h);
    // A window keeps its frames short: file pictures decode on a worker ahead of use.
    painter_->SetDecodeAhead(window_ != nullptr);
    painter_->SetFrameTexture(window_ != nullptr);
    TextMeasurer::Install(std::make_shared<SdlTextMeasurer>(painter_->Fonts()));
    return true;
}

bool SdlDisplay::OpenWindow(const std::string& title, int width, int height) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        engine::LogError(std::string("UI: no display for a window: ") + SDL_GetError());
        return false;
    }
    videoStarted_ = true;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        engine::LogError(std::string("UI: cannot open a window: ") + SDL_GetError());
        Close();
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        engine::LogError(std::string("UI: cannot draw into the window: ") + SDL_GetError());
        Close();
        return false;
    }
    engine::LogInfo("UI: window " + std::to_string(width) + "x" + std::to_string(height) + " on the \"" +
                    SDL_GetCurrentVideoDriver() + "\" video driver");
    return InitRenderer();
}

bool SdlDisplay::OpenOffscreen(int width, int height) {
    Close();
    if (width <= 0 || height <= 0) {
        width = static_cast<int>(UIConfig::Inst().designWidth);
        height = static_cast<int>(UIConfig::Inst().designHeight);
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) {
        engine::LogError(std::string("UI: cannot make an offscreen picture: ") + SDL_GetError());
        return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        engine::LogError(std::string("UI: no software renderer: ") + SDL_GetError());
        Close();
        return false;
    }
    return InitRenderer();
}

void SdlDisplay::Attach(bool drawEveryFrame) {
    if (!IsOpen()) return;
    engine::Loop& loop = engine::Loop::Inst();
    if (window_ || eventsStarted_) {
        loop.SetInputHook([this] { PumpEvents(); });
        WaitOnSdlEvents(loop);
    }
    if (drawEveryFrame) {
        loop.SetRenderHook([this] { RenderFrame(); });
        // A change made after this frame's drawing asks for the next frame.
        redrawHook_ = loop.AddFrameHook(
            [] {}, [] { return Redraw::Pending() ? 0.0 : std::numeric_limits<double>::infinity(); });
    }
    attached_ = true;
}

void SdlDisplay::Detach() {
    if (!attached_) return;
    const bool events = window_ || eventsStarted_;
    if (events) engine::MainQueue::SetWakeHook(nullptr);
    if (engine::Loop::HasInst()) {
        engine::Loop::Inst().SetInputHook(nullptr);
        engine::Loop::Inst().SetRenderHook(nullptr);
        if (events) engine::Loop::Inst().SetWaitHook(nullptr);
        if (redrawHook_) engine::Loop::Inst().RemoveFrameHook(redrawHook_);
    }
    redrawHook_ = 0;
    attached_ = false;
}

Vec2 SdlDisplay::ToDesign(float x, float y) const {
    if (!painter_) return {x, y};
    if (!window_) return painter_->TargetToDesign({x, y});
    // Window coordinates may differ from output pixels on high-density screens.
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const float sx = ww > 0 ? static_cast<float>(ow) / ww : 1, sy = wh > 0 ? static_cast<float>(oh) / wh : 1;
    return painter_->TargetToDesign({x * sx, y * sy});
}

bool SdlDisplay::AcceptInjectedInput() {
    if (!IsOpen()) return false;
    if (!window_ && !eventsStarted_) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
            engine::LogError(std::string("UI: no event queue for injected input: ") + SDL_GetError());
            return false;
        }
        eventsStarted_ = true;
        if (attached_) {
            engine::Loop::Inst().SetInputHook([this] { PumpEvents(); });
            WaitOnSdlEvents(engine::Loop::Inst());
        }
    }
    return true;
}

namespace {

// Output pixels -> the window's own coordinates, which mouse events carry.
void PixelsToWindow(SDL_Window* window, SDL_Renderer* renderer, Vec2 pixel, int& x, int& y) {
    float sx = 1, sy = 1;
    if (window) {
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        if (ow > 0) sx = static_cast<float>(ww) / ow;
        if (oh > 0) sy = static_cast<float>(wh) / oh;
    }
    x = static_cast<int>(std::lround(pixel.x * sx));
    y = static_cast<int>(std::lround(pixel.y * sy));
}

}  // namespace

void SdlDisplay::InjectPointer(PointerPhase phase, Vec2 pixel) {
    SDL_Event e{};
    int x = 0, y = 0;
    PixelsToWindow(window_, renderer_, pixel, x, y);
    const Uint32 windowId = window_ ? SDL_GetWindowID(window_) : 0;
    if (phase == PointerPhase::Move) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.which = 0;
        e.motion.state = injectedButtonDown_ ? SDL_BUTTON_LMASK : 0;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.type = phase == PointerPhase::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        injectedButtonDown_ = phase == PointerPhase::Down;
        e.button.windowID = windowId;
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = phase == PointerPhase::Down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    e.common.timestamp = SDL_GetTicks();
    if (SDL_PushEvent(&e) < 0)
        engine::LogWarning(std::string("UI: an injected event was lost: ") + SDL_GetError());
}

void SdlDisplay::InjectKey(int sdlKey, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window_ ? SDL_GetWindowID(window_) : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sdlKey;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sdlKey);
    e.common.timestamp = SDL_GetTicks();
    if (SDL_PushEvent(&e) < 0)
        engine::LogWarning(std::string("UI: an injected event was lost: ") + SDL_GetError());
}

void SdlDisplay::InjectText(const std::string& utf8) {
    // A text event holds a few bytes; longer text goes in pieces cut between characters.
    constexpr size_t room = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
    size_t at = 0;
    while (at < utf8.size()) {
        size_t end = std::min(utf8.size(), at + room);
        while (end > at + 1 && end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window_ ? SDL_GetWindowID(window_) : 0;
        std::memcpy(e.text.text, utf8.data() + at, end - at);
        e.text.text[end - at] = '\0';
        e.common.timestamp = SDL_GetTicks();
        if (SDL_PushEvent(&e) < 0)
            engine::LogWarning(std::string("UI: an injected event was lost: ") + SDL_GetError());
        at = end;
    }
}

Vec2 SdlDisplay::DesignToPixels(Vec2 design) const {
    if (!painter_) return design;
    return painter_->ViewMatrix().Apply(design);
}

Vec2 SdlDisplay::PixelSize() const {
    if (!painter_) return {};
    return {static_cast<float>(painter_->TargetWidth()), static_cast<float>(painter_->TargetHeight())};
}

void SdlDisplay::PumpEvents() {
    if (!window_ && !eventsStarted_) return;
    GRoot& root = GRoot::Inst();
    // The keyboard's text input follows the focus of text inputs.
    const bool wantText = root.FocusedInput() != nullptr;
    if (wantText != textInputOn_) {
        if (wantText)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
        textInputOn_ = wantText;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                engine::Loop::Inst().Quit(0);
                break;
            case SDL_WINDOWEVENT:
                // Shown again, uncovered or resized: what the window showed may be gone.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    if (painter_) painter_->WindowChanged();
                    Redraw::Mark();
                }
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && painter_) {
                    int w = 0, h = 0;
                    SDL_GetRendererOutputSize(renderer_, &w, &h);
                    painter_->SetTargetSize(w, h);
                }
                // On the desktop, losing focus or minimising is the app going to the background.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    engine::Loop::Inst().SetPaused(true);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                           e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    engine::Loop::Inst().SetPaused(false);
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                // The frame texture's pixels are gone.
                if (painter_) painter_->WindowChanged();
                Redraw::Mark();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    root.OnPointerDown(
                        ToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    root.OnPointerMove(
                        ToDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    root.OnPointerUp(
                        ToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int ww = 0, wh = 0;
                SDL_GetWindowSize(window_, &ww, &wh);
                const Vec2 p = ToDesign(e.tfinger.x * ww, e.tfinger.y * wh);
                const int id = static_cast<int>(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN) root.OnPointerDown(p, id);
                if (e.type == SDL_FINGERMOTION) root.OnPointerMove(p, id);
                if (e.type == SDL_FINGERUP) root.OnPointerUp(p, id);
                break;
            }
            case SDL_MOUSEWHEEL: {
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                root.OnMouseWheel(ToDesign(static_cast<float>(x), static_cast<float>(y)), -60.0f * e.wheel.y);
                break;
            }
            case SDL_TEXTINPUT:
                root.OnTextInput(e.text.text);
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_BACKSPACE) root.OnBackspace();
                if (keyHandler) keyHandler(e.key.keysym.sym, true);
                break;
            case SDL_KEYUP:
                if (keyHandler) keyHandler(e.key.keysym.sym, false);
                break;
            default:
                break;
        }
    }
}

bool SdlDisplay::Draw() {
    if (!painter_) return false;
    const bool drew = painter_->Draw(GRoot::Inst());
    if (drew) ++draws_;
    // What changed while drawing is in this picture already.
    Redraw::Clear();
    return drew;
}

bool SdlDisplay::RenderFrame() {
    if (!painter_ || !Redraw::Pending()) return false;
    // Marked, but nothing drawn differs (a move below a pixel, say): nothing to present either.
    if (!Draw()) return false;
    if (window_) {
        painter_->ShowFrame();
        SDL_RenderPresent(renderer_);
    }
    return true;
}

bool SdlDisplay::SaveScreenshot(const std::string& path) {
    if (!painter_) {
        engine::LogError("UI: no display to take a screenshot of");
        return false;
    }
    painter_->Draw(GRoot::Inst(), true);  // every picture in it, decoded now if need be
    ++draws_;
    Redraw::Clear();
    SDL_Surface* shot = surface_;
    SDL_Surface* owned = nullptr;
    if (window_) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        owned = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!owned || !painter_->ReadFrame(owned)) {
            engine::LogError(std::string("UI: cannot read the window's pixels: ") + SDL_GetError());
            if (owned) SDL_FreeSurface(owned);
            return false;
        }
        shot = owned;
        painter_->ShowFrame();
        SDL_RenderPresent(renderer_);
    }
    const std::string temp = path + ".tmp";
    bool ok = IMG_SavePNG(shot, temp.c_str()) == 0;
    if (owned) SDL_FreeSurface(owned);
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        engine::LogError("UI: cannot write the screenshot '" + path +
                         "': " + (ok ? ec.message() : IMG_GetError()));
        std::filesystem::remove(temp, ec);
        return false;
    }
    engine::LogInfo("UI: screenshot written to " + path);
    return true;
}

}  // namespace gui
