#pragma once
// Drives the real quillmoor binary from outside, as a phone app test tool
// does, through its automation port (docs/devtools.md).
//
//   qmtest::AppRun run = qmtest::DefaultRun("first_start");   // binaries of this build
//   auto app = qmtest::AppDriver::Launch(run);                 // service + app, connected
//   app->WaitView("HomeView");
//   app->TapNamed("categoryBtn");                              // name or shown text
//   app->Shot("/tmp/x.png");
//
// Launch starts the development service (sample content generated once per
// build under a lock and shared) and the app, each a process of its own on a
// free loopback port, in a fresh temporary data directory; it waits for the
// app's "automation: listening" line, reads the token from the data
// directory and connects. The destructor stops both (SIGTERM, then SIGKILL).
//
// Every request helper answers the port's JSON; `Ask` never throws: a lost
// connection answers {"ok":false,"error":"..."}. Time: on the stepped clock
// Pause advances the app's clock; paced, it sleeps.
//
// ReadAsPerson reads the current interactive or chat chapter as a person
// does: seeded-random taps on the reading area (the window but the reader's
// own controls) at seeded-random moments 0.1-1.5 s apart, the first option of
// each choice, every look picker confirmed, the name box cleared and typed,
// calls and threads answered, and a box over the reader (the next chapter's
// ticket) taken with its own button.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace qmtest {

using nlohmann::json;

struct AppRun {
    std::string appBinary;
    std::string serviceBinary;
    std::string contentDir;  // shared by the runs of one build
    bool stepped = true;     // --stepped-clock; else paced real time
    std::vector<std::string> extraArgs;
    std::vector<std::string> extraEnv;  // "KEY=value"
};

class AppDriver {
public:
    // Null (with `error` set) when the service or the app did not come up.
    static std::unique_ptr<AppDriver> Launch(const AppRun& run, std::string* error);
    ~AppDriver();
    AppDriver(const AppDriver&) = delete;
    AppDriver& operator=(const AppDriver&) = delete;

    // One request, one answer.
    json Ask(const json& request);
    static bool Ok(const json& answer) { return answer.is_object() && answer.value("ok", false); }

    json State();
    std::string TopView();
    std::vector<std::string> Views();
    // Visible nodes: path, name, type, text, rect [x, y, w, h] in pixels, touchable.
    json Nodes();
    // The first visible node on the window whose name or shown text is `nameOrText`
    // (name first); with `below`, only nodes whose path starts with it.
    std::optional<json> FindNode(const std::string& nameOrText, const std::string& below = "");

    bool TapAt(float x, float y);
    bool TapPath(const std::string& path);
    // Taps the centre of the node named (or showing) `nameOrText` on the window.
    bool TapNamed(const std::string& nameOrText, const std::string& below = "");
    bool Drag(float x0, float y0, float x1, float y1, double seconds);
    bool Key(const std::string& key, int times = 1);
    bool Text(const std::string& text);
    bool WaitView(const std::string& name, double timeout = 30);
    bool WaitIdle(double timeout = 10);
    bool WaitText(const std::string& text, double timeout = 10);
    // The app's clock moves `seconds` (stepped), or that much real time passes (paced).
    bool Pause(double seconds);
    // Writes the window as drawn to `path` (PNG).
    bool Shot(const std::string& path);

    bool Stepped() const { return run_.stepped; }
    // The app process has not ended.
    bool Alive();
    // Stops the app (SIGTERM) and answers its exit status (-1: had to be killed).
    int Stop();
    const std::string& DataDir() const { return data_.Path(); }
    // The app's log file and its stderr (sanitizer reports land there).
    std::string LogText() const;
    std::string StderrText() const;
    const std::string& LastError() const { return lastError_; }

private:
    AppDriver(AppRun run);
    bool StartService(std::string* error);
    bool StartApp(std::string* error);
    bool Connect(std::string* error);
    bool Expect(const json& answer);

    AppRun run_;
    TempDir work_{"qm-journey"};
    TempDir data_{"qm-journey-data"};
    int servicePid_ = -1;
    int appPid_ = -1;
    int appStatus_ = 0;
    bool appEnded_ = false;
    std::string origin_;
    int fd_ = -1;
    std::string buffer_;
    std::string lastError_;
};

// What ReadAsPerson saw when it stopped.
struct ReadResult {
    bool done = false;  // `until` held
    std::string stuck;  // why it stopped otherwise (empty when done)
    int taps = 0;       // taps on the reading area
    int answers = 0;    // choices, pickers, names, calls and threads answered
};

struct ReadOptions {
    uint32_t seed = 1;
    // Reading stops once this holds for the state (checked before each step).
    std::function<bool(const json& state)> until;
    int maxSteps = 1500;
    // A reading screen that keeps its line id over this many taps on the
    // reading area is stuck (a box that awaits input is answered instead of
    // tapped around; one that offers nothing to answer counts as well).
    int stuckTaps = 40;
    std::string name = "Robin";
    // Called with a short label after each answered box and when stuck.
    std::function<void(const std::string& label)> onShot;
};

ReadResult ReadAsPerson(AppDriver& app, const ReadOptions& options);

}  // namespace qmtest
