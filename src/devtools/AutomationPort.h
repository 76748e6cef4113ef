#pragma once
// The automation port: outside test tools inspect and operate the running
// app over a loopback socket. Built only with the debug tools.
//
// Protocol: one JSON object per line each way. A connection first sends
// {"token":"..."} with the text of "automation.token" in the data directory
// (written mode 0600 at start, new for every run); every later line is a
// request {"cmd":"...", ...} answered by one line {"ok":true, ...} or
// {"ok":false,"error":"..."}. One client at a time: a second connection is
// told so and closed. The commands are listed in docs/devtools.md.
//
// Threads: the listener runs on its own thread and only moves bytes. Each
// request is posted to the main thread (MainQueue, then the loop is woken)
// and the listener waits for its answer; every look at or touch of the UI
// happens on the main thread. Input goes through the backend as SDL events,
// so it meets the same hit testing, gestures and timing as a mouse does.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/CallSlot.h"
#include "gui/GuiTypes.h"

// What the port needs of the display and input backend; filled by the
// executable before the start scene is built.
struct AutomationBackend {
    enum class Phase { Down, Move, Up };
    // Pushes events into the input queue; points in output pixels.
    std::function<void(Phase, gui::Vec2)> pointer;
    std::function<void(int sdlKey, bool down)> key;
    std::function<void(const std::string& utf8)> text;
    std::function<gui::Vec2(gui::Vec2 design)> designToPixels;
    std::function<gui::Vec2()> pixelSize;
    // Writes a PNG of the window as drawn.
    std::function<bool(const std::string& path)> screenshot;
};

// The reading screen's facts for `state`; `reading` false outside a reader.
struct AutomationReaderFacts {
    bool reading = false;
    int storyId = 0;
    std::string kind;  // "interactive", "chat" or "text"
    int chapterIndex = -1;
    std::string lineId;
    std::string box;  // the box shown, empty when none
    bool awaitsInput = false;
};

class AutomationSlots {
public:
    // The readers sit above this layer: the composition root fills this.
    static inline engine::CallSlot<AutomationReaderFacts()> readerFacts{"AutomationSlots::readerFacts"};
};

struct AutomationOptions {
    int port = -1;  // -1: no port; 0: any free port
    bool steppedClock = false;
};

class AutomationPort {
public:
    // Before the start scene: what to open once the driver attaches.
    static void Configure(const AutomationOptions& options, AutomationBackend backend);
    static const AutomationOptions& Options();
    // Main thread: binds 127.0.0.1, writes the token and starts the listener.
    // False (logged) when it cannot.
    static bool Start();
    static void Stop();
    static bool Running();
    static int BoundPort();
    static std::string Token();

    // Main thread: one request; `done` gets the answer once the command has
    // finished (at once, or on a later frame for waits, input and advance).
    static void Handle(const nlohmann::json& request, std::function<void(nlohmann::json)> done);
};
