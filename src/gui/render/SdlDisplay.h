#pragma once
// Where the UI is shown: a real SDL window (with its input), or an offscreen
// surface drawn by SDL's software renderer (headless runs, screenshots, tests).
// Attach() hooks it into the engine loop: window input is read in the loop's
// input phase and the tree is drawn in its render phase, only when something
// marked it changed (gui/Redraw.h). An idle loop sleeps in the window's event
// wait, which posts to MainQueue also end.
#include <functional>
#include <memory>
#include <string>

#include "gui/GuiTypes.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace gui {

class SdlRenderer;

class SdlDisplay {
public:
    SdlDisplay();
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // A window of width x height pixels showing the design size fitted in it.
    bool OpenWindow(const std::string& title, int width, int height);
    // An offscreen target (default: the design size).
    bool OpenOffscreen(int width = 0, int height = 0);
    bool IsOpen() const { return renderer_ != nullptr; }
    bool IsWindow() const { return window_ != nullptr; }

    // Input hook (windows) and, when drawEveryFrame, the render hook.
    void Attach(bool drawEveryFrame = true);
    void Detach();

    // Reads the window's pending events and hands pointer, wheel and text input to the UI root.
    void PumpEvents();
    // Draws the UI root where something changed since the last drawing (a window
    // also shows it); false when nothing had changed and nothing was drawn.
    bool RenderFrame();
    // Pictures drawn since the display opened (screenshots included).
    long DrawCount() const { return draws_; }
    // Draws the UI root and writes the picture as a PNG (temporary file, then renamed).
    bool SaveScreenshot(const std::string& path);

    // Input from outside drivers: SDL events pushed into the same queue the
    // window's mouse and keyboard feed, so hit testing, gestures and timing
    // are the real ones. Points are output pixels. Without a window this also
    // starts SDL's event queue and reads it in the loop's input phase.
    bool AcceptInjectedInput();
    enum class PointerPhase { Down, Move, Up };
    void InjectPointer(PointerPhase phase, Vec2 pixel);
    void InjectKey(int sdlKey, bool down);
    void InjectText(const std::string& utf8);
    // Design coordinates -> output pixels, and the output's size in pixels.
    Vec2 DesignToPixels(Vec2 design) const;
    Vec2 PixelSize() const;

    SdlRenderer* Renderer() const { return painter_.get(); }
    // Keys other than text editing (the back key, for instance): SDL key code and down/up.
    std::function<void(int key, bool down)> keyHandler;

private:
    bool InitRenderer();
    bool Draw();
    void Close();
    Vec2 ToDesign(float x, float y) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<SdlRenderer> painter_;
    bool attached_ = false;
    bool videoStarted_ = false;
    bool textInputOn_ = false;
    bool eventsStarted_ = false;
    bool injectedButtonDown_ = false;
    long draws_ = 0;
    int redrawHook_ = 0;
};

}  // namespace gui
