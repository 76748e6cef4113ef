/*
 * Runs the app headless against a local development service and drives it with one JSON object per
 * line over a loopback socket. Launch works in a fixed order: the service logs its address, the
 * app receives it through its environment and logs its own port, and the driver connects there and
 * sends the token. Commands then pass through Ask, which sends a line and waits for the answering
 * line; most reduce the answer to a bool and leave the reason of a failure in lastError_.
 * ReadAsPerson builds on these calls, polling the state and tapping like a reader until the
 * caller's condition holds or nothing moves any more.
 */
#include "support/AppDriver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <regex>
#include <thread>

extern char** environ;

namespace qmtest {
namespace fs = std::filesystem;

namespace {

using Steady = std::chrono::steady_clock;

// Starts `args` with stdout and stderr into `logPath`; the child's pid.
int Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
          const std::string& logPath) {
    // The pointer arrays below point into these strings and into `args`, so neither may change
    // once the pointers are taken. It is all built before the fork, which leaves the child nothing
    // to do but redirect its output and exec.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const auto& e : extraEnv) env.push_back(e);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Truncating matters because WaitForLine searches the whole file, and a line of an earlier run
    // would match at once. With O_CLOEXEC the child loses this descriptor at exec and keeps only
    // the two copies made by dup2.
    const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // If exec fails, the child leaves with code 127 without running the parent's exit handlers,
    // and the parent sees a process that ended early.
    const int pid = ::fork();
    if (pid == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    return pid;
}

// Asks without blocking. A true answer also reaps the process, so the pid must not be waited for
// or signalled again afterwards; callers have to remember the end themselves. The status is the
// raw wait status, not the exit code.
bool Ended(int pid, int* status) {
    int s = 0;
    if (::waitpid(pid, &s, WNOHANG) != pid) return false;
    if (status) *status = s;
    return true;
}

// Ends the process: SIGTERM, then SIGKILL after `grace` seconds. Its wait status, or -1 when killed.
int EndProcess(int pid, double grace) {
    int status = 0;
    // A process that has already ended keeps its own status and gets no signal.
    if (Ended(pid, &status)) return status;
    ::kill(pid, SIGTERM);
    const auto deadline = Steady::now() + std::chrono::duration<double>(grace);
    // Polling keeps the grace period an upper limit: a process that leaves quickly is noticed
    // within about 10 ms.
    while (Steady::now() < deadline) {
        if (Ended(pid, &status)) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

// Waits until `pattern` matches the file's text; the first group, or nullopt.
std::optional<std::string> WaitForLine(const std::string& path, const std::regex& pattern, double seconds,
                                       int pid) {
    // The file is read afresh on each round, since the other process is still appending to it. The
    // pattern needs one group, whose text is the result.
    const auto deadline = Steady::now() + std::chrono::duration<double>(seconds);
    while (Steady::now() < deadline) {
        std::smatch m;
        const std::string text = TempDir::Read(path);
        if (std::regex_search(text, m, pattern)) return m[1].str();
        // Once the process has ended there is no use in waiting out the rest of the time.
        if (Ended(pid, nullptr)) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

// Judges by the centre, the point a tap would hit. A node at x = -60 with width 100 has its centre
// at -10 and counts as off the window, although part of it shows. Nodes without a size are never
// on it.
bool OnWindow(const json& node, float width, float height) {
    const auto& r = node["rect"];
    const float x = r[0], y = r[1], w = r[2], h = r[3];
    if (w <= 0 || h <= 0) return false;
    const float cx = x + w / 2, cy = y + h / 2;
    return cx >= 0 && cy >= 0 && cx < width && cy < height;
}

}  // namespace

AppDriver::AppDriver(AppRun run) : run_(std::move(run)) {}

// The app goes before the service it talks to. appEnded_ keeps a process that has already been
// reaped from being signalled again, as its pid may belong to another process by then.
AppDriver::~AppDriver() {
    if (fd_ >= 0) ::close(fd_);
    if (appPid_ > 0 && !appEnded_) EndProcess(appPid_, 10);
    if (servicePid_ > 0) EndProcess(servicePid_, 5);
}

std::unique_ptr<AppDriver> AppDriver::Launch(const AppRun& run, std::string* error) {
    std::unique_ptr<AppDriver> app(new AppDriver(run));
    // The steps stop at the first failure, which has filled in `error`. Returning then destroys
    // the half-started driver, and its destructor ends whatever was already running.
    if (!app->StartService(error) || !app->StartApp(error) || !app->Connect(error)) return nullptr;
    return app;
}

bool AppDriver::StartService(std::string* error) {
    // The first run of a build generates the content; the others wait on the lock meanwhile.
    fs::create_directories(fs::path(run_.contentDir).parent_path());
    // The lock file lies beside the content folder and not in it, because the folder may be
    // removed while the lock is held.
    const int lock = ::open((run_.contentDir + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    std::error_code ec;
    const fs::path catalogue = fs::path(run_.contentDir) / "catalogue.json";
    // Content older than the service binary is thrown away, so that the service generates it anew.
    // On a first run there is no catalogue and nothing to remove.
    if (fs::exists(catalogue, ec) &&
        fs::last_write_time(catalogue, ec) < fs::last_write_time(run_.serviceBinary, ec))
        fs::remove_all(run_.contentDir, ec);  // made by an older build
    const std::string log = work_.File("devservice.log");
    // Port 0 lets the system pick a free port, so several test runs can work side by side; the
    // real number comes from the log.
    servicePid_ = Spawn({run_.serviceBinary, "--port", "0", "--content", run_.contentDir, "--state",
                         work_.File("service-state")},
                        {}, log);
    // The lock is held until this line appears, so that others do not start on half-written
    // content. The long limit leaves room for generating it. The lock is released on failure too,
    // before the error is reported.
    const auto origin = WaitForLine(
        log, std::regex("devservice: serving .* at (http://127\\.0\\.0\\.1:[0-9]+)"), 300, servicePid_);
    if (lock >= 0) {
        ::flock(lock, LOCK_UN);
        ::close(lock);
    }
    if (!origin) {
        *error = "the development service did not start: " + TempDir::Read(log);
        return false;
    }
    origin_ = *origin;
    return true;
}

bool AppDriver::StartApp(std::string* error) {
    std::vector<std::string> args = {run_.appBinary, "--headless",        "--data-dir",
                                     data_.Path(),   "--automation-port", "0"};
    if (run_.stepped) args.push_back("--stepped-clock");
    for (const auto& a : run_.extraArgs) args.push_back(a);
    // All three server settings and the push address point at the local service, so the app
    // reaches it whichever of them it picks.
    std::vector<std::string> env = {"QM_SERVER_URL_PRODUCTION=" + origin_, "QM_SERVER_URL_TEST=" + origin_,
                                    "QM_SERVER_URL_DEVELOPMENT=" + origin_, "QM_PUSH_URL=" + origin_,
                                    // A debug version: the port opens only there.
                                    "QM_APP_VERSION=1.0.0.1", "SDL_VIDEODRIVER=offscreen",
                                    "SDL_AUDIODRIVER=dummy"};
    for (const auto& e : run_.extraEnv) env.push_back(e);
    appPid_ = Spawn(args, env, work_.File("app.stderr"));
    // The app chooses its port as well, and announces it on stderr once it listens; connecting
    // before that line would be too early.
    const auto port =
        WaitForLine(work_.File("app.stderr"), std::regex("automation: listening on 127\\.0\\.0\\.1:([0-9]+)"),
                    120, appPid_);
    if (!port) {
        *error = "the app did not open its port: " + StderrText();
        return false;
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(std::stoi(*port)));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure the descriptor stays in fd_, and the destructor closes it.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        *error = "cannot connect to the app's port " + *port;
        return false;
    }
    return true;
}

bool AppDriver::Connect(std::string* error) {
    // The token comes from the app's own data directory, and line ends at its tail are cut off
    // before it is sent.
    std::string token = TempDir::Read(data_.File("automation.token"));
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
    // This first request has a token and no command; commands follow only after it is accepted.
    const json answer = Ask({{"token", token}});
    if (!Ok(answer)) {
        *error = "the app refused the token: " + answer.dump();
        return false;
    }
    return true;
}

json AppDriver::Ask(const json& request) {
    // This is also the answer after Stop, which sets fd_ to -1.
    if (fd_ < 0) return {{"ok", false}, {"error", "not connected"}};
    const std::string line = request.dump() + "\n";
    // send may take only part of a long line, so the loop goes on from where it stopped.
    // MSG_NOSIGNAL turns a closed connection into an error answer instead of a signal that would
    // end the test process.
    for (size_t sent = 0; sent < line.size();) {
        const ssize_t n = ::send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return {{"ok", false}, {"error", "the connection is gone"}};
        sent += static_cast<size_t>(n);
    }
    // Waits are bounded by the app; this bound is only for an app that hangs.
    const auto deadline = Steady::now() + std::chrono::seconds(300);
    while (true) {
        // The buffer is searched before the socket is read, because one read may have brought more
        // than one line. Whatever follows the line end stays for the next call.
        if (auto eol = buffer_.find('\n'); eol != std::string::npos) {
            // Parsing without exceptions marks a bad line as discarded. The line is erased before
            // that is checked, so it cannot block the answers after it.
            json answer = json::parse(buffer_.substr(0, eol), nullptr, false);
            buffer_.erase(0, eol + 1);
            if (answer.is_discarded()) return {{"ok", false}, {"error", "an answer that is no JSON"}};
            return answer;
        }
        if (Steady::now() > deadline) return {{"ok", false}, {"error", "no answer in 300 s"}};
        pollfd p{fd_, POLLIN, 0};
        // Waiting in slices of 200 ms brings the loop back to the deadline check even when nothing
        // arrives.
        if (::poll(&p, 1, 200) <= 0) continue;
        char chunk[1 << 16];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        // Zero bytes mean the other side has closed, for instance because the app ended.
        if (n <= 0) return {{"ok", false}, {"error", "the app closed the connection"}};
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

bool AppDriver::Expect(const json& answer) {
    if (Ok(answer)) return true;
    // lastError_ changes only on a failure, so after a success it still holds the text of an
    // earlier one.
    lastError_ = answer.value("error", answer.dump());
    return false;
}

json AppDriver::State() {
    return Ask({{"cmd", "state"}});
}

std::string AppDriver::TopView() {
    // A failed request has no view field and so gives an empty name.
    return State().value("view", "");
}

std::vector<std::string> AppDriver::Views() {
    const json answer = Ask({{"cmd", "views"}});
    std::vector<std::string> views;
    if (Ok(answer))
        for (const auto& v : answer["views"]) views.push_back(v.get<std::string>());
    return views;
}

json AppDriver::Nodes() {
    json answer = Ask({{"cmd", "tree"}});
    // A failed request gives an empty list, which callers search like any other and find nothing
    // in.
    if (!Expect(answer)) return json::array();
    json nodes = std::move(answer["nodes"]);
    // The window's size rides along on every node list.
    for (auto& n : nodes) {
        // With the size on the node itself, OnWindow and Shown can judge a node without the answer
        // it came from.
        n["windowWidth"] = answer["width"];
        n["windowHeight"] = answer["height"];
    }
    return nodes;
}

std::optional<json> AppDriver::FindNode(const std::string& nameOrText, const std::string& below) {
    const json nodes = Nodes();
    // The whole list is searched by name before any text is compared, so a node with that name
    // wins over an earlier one that merely shows the word.
    for (const char* field : {"name", "text"})
        for (const auto& n : nodes) {
            // `below` must be the beginning of the path; a match further inside does not count.
            if (!below.empty() && n.value("path", "").rfind(below, 0) != 0) continue;
            if (n.value(field, "") != nameOrText) continue;
            if (!OnWindow(n, n["windowWidth"], n["windowHeight"])) continue;
            return n;
        }
    lastError_ = "no node named or showing \"" + nameOrText + "\" on the window";
    return std::nullopt;
}

bool AppDriver::TapAt(float x, float y) {
    return Expect(Ask({{"cmd", "tap"}, {"at", {x, y}}}));
}

bool AppDriver::TapPath(const std::string& path) {
    return Expect(Ask({{"cmd", "tap"}, {"path", path}}));
}

bool AppDriver::TapNamed(const std::string& nameOrText, const std::string& below) {
    const auto node = FindNode(nameOrText, below);
    if (!node) return false;
    const auto& r = (*node)["rect"];
    // A rectangle at (100, 200) of size 50 by 40 is tapped at (125, 220). The node was found a
    // moment earlier, so something still moving may have left that point.
    return TapAt(r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2);
}

bool AppDriver::Drag(float x0, float y0, float x1, float y1, double seconds) {
    return Expect(Ask({{"cmd", "drag"}, {"from", {x0, y0}}, {"to", {x1, y1}}, {"duration", seconds}}));
}

bool AppDriver::Key(const std::string& key, int times) {
    return Expect(Ask({{"cmd", "key"}, {"key", key}, {"times", times}}));
}

bool AppDriver::Text(const std::string& text) {
    return Expect(Ask({{"cmd", "text"}, {"text", text}}));
}

bool AppDriver::WaitView(const std::string& name, double timeout) {
    // The app does the waiting and applies the timeout, so a timeout comes back as a failed answer
    // with its reason.
    return Expect(Ask({{"cmd", "wait"}, {"for", "view"}, {"name", name}, {"timeout", timeout}}));
}

bool AppDriver::WaitIdle(double timeout) {
    return Expect(Ask({{"cmd", "wait"}, {"for", "idle"}, {"timeout", timeout}}));
}

bool AppDriver::WaitText(const std::string& text, double timeout) {
    return Expect(Ask({{"cmd", "wait"}, {"for", "text"}, {"text", text}, {"timeout", timeout}}));
}

bool AppDriver::Pause(double seconds) {
    // With a stepped clock the app's time moves only when told to, so sleeping here would change
    // nothing in it. Otherwise real time has to pass.
    if (run_.stepped) return Expect(Ask({{"cmd", "advance"}, {"seconds", seconds}}));
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return true;
}

bool AppDriver::Shot(const std::string& path) {
    const json answer = Ask({{"cmd", "shot"}});
    if (!Expect(answer)) return false;
    std::string png;
    // Base64 by hand: the test support links no codec.
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // `bits` is the number of collected bits beyond a full byte, so it starts at -8. For "TWFu", T
    // (19) leaves -2; W (22) makes the value 1238 and bits 4, and 1238 >> 4 is 77, the letter M. F
    // and u then give 97 and 110, so the bytes read "Man".
    int value = 0, bits = -8;
    for (char c : answer["png"].get<std::string>()) {
        const size_t at = alphabet.find(c);
        // Stops at the padding or at any other foreign character; the bits left over then form no
        // whole byte.
        if (at == std::string::npos) break;
        value = (value << 6) + static_cast<int>(at);
        bits += 6;
        if (bits >= 0) {
            // Older bits are still in the value above this byte, and the mask cuts them off.
            png.push_back(static_cast<char>((value >> bits) & 0xFF));
            bits -= 8;
        }
    }
    fs::create_directories(fs::path(path).parent_path());
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    // fclose comes first in the condition so that the file is closed even after a short write, and
    // an error while flushing counts as a failure.
    return std::fclose(out) == 0 && ok;
}

bool AppDriver::Alive() {
    if (appEnded_) return false;
    // The end can be collected only once, so the status and the fact are kept here for Stop and
    // the destructor.
    if (Ended(appPid_, &appStatus_)) appEnded_ = true;
    return !appEnded_;
}

int AppDriver::Stop() {
    // Closing the connection and setting fd_ to -1 makes later commands fail at once and a second
    // call harmless: that call just returns the stored wait status, or -1 if the app had to be
    // killed.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!appEnded_) {
        // A sanitizer build writes its leak report at exit, which takes a while.
        appStatus_ = EndProcess(appPid_, 60);
        appEnded_ = true;
    }
    return appStatus_;
}

std::string AppDriver::LogText() const {
    return TempDir::Read(data_.File("quillmoor.log"));
}

std::string AppDriver::StderrText() const {
    return TempDir::Read(work_.File("app.stderr"));
}

// ---- reading as a person ----------------------------------------------------

namespace {

struct Box {
    float x, y, w, h;
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
};

Box RectOf(const json& node) {
    const auto& r = node["rect"];
    return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}

// Also asks for visibility: a node faded to 0.05 or less is left out, and one without an alpha
// value counts as opaque.
bool Shown(const json& node) {
    return OnWindow(node, node["windowWidth"], node["windowHeight"]) && node.value("alpha", 1.0) > 0.05;
}

// The first option of a visible option list: its first item on the window.
std::optional<Box> FirstOption(const json& nodes) {
    for (const auto& list : nodes) {
        if (list.value("name", "") != "optionList" || !Shown(list)) continue;
        const std::string prefix = list.value("path", "");
        for (const auto& item : nodes) {
            const std::string path = item.value("path", "");
            // An item belongs to the list when both report the same path, so the list itself has
            // to be excluded by its address. Items that take no touch are passed over.
            if (path != prefix || &item == &list || !Shown(item) || !item.value("touchable", false)) continue;
            if (item.value("type", "") == "GList") continue;
            return RectOf(item);
        }
    }
    // A thread's options are rows of its message list, each on a free or a paid background.
    for (const auto& row : nodes) {
        const std::string name = row.value("name", "");
        // These names are accepted only inside a MessageDialog, because the same background
        // elsewhere would not be an option.
        if ((name == "freeBg" || name == "paidBg") && Shown(row) &&
            row.value("path", "").find("MessageDialog") != std::string::npos)
            return RectOf(row);
    }
    return std::nullopt;
}

// Here `below` may stand anywhere in the path, unlike in FindNode, where it must be the beginning.
std::optional<json> Named(const json& nodes, const std::string& name, const std::string& below = "") {
    for (const auto& n : nodes)
        if (n.value("name", "") == name && Shown(n) &&
            (below.empty() || n.value("path", "").find(below) != std::string::npos))
            return n;
    return std::nullopt;
}

// A seeded-random point of the reading area: the whole window but the
// reader's own controls (its buttons, the top bar's touch strip, the ticket
// box, the debug corner panel, the cloakroom's hanger), which a person reading
// does not tap.
std::pair<float, float> ReadingPoint(const json& nodes, const std::string& reader, std::mt19937& random) {
    std::vector<Box> controls;
    for (const auto& n : nodes) {
        if (n.value("path", "").rfind(reader + "/", 0) != 0 || !Shown(n)) continue;
        const std::string name = n.value("name", ""), type = n.value("type", "");
        if (type == "GButton" || name == "topTouchNode" || name == "ticketRewardCom" || name == "gmInfo" ||
            name == "clothRoomTouchCom")
            controls.push_back(RectOf(n));
    }
    // The ranges keep taps away from the window's edges and above all from its top.
    std::uniform_real_distribution<float> px(20, 730), py(140, 1310);
    float x = 375, y = 900;
    // Points are drawn until one misses the controls. After 50 misses of that kind the last point
    // is used anyway, so the search ends even on a crowded view.
    for (int attempt = 0; attempt < 50; ++attempt) {
        x = px(random);
        y = py(random);
        bool onControl = false;
        // The margin is 8 on each side: a control from x = 100 with width 50 blocks 92 to 158.
        for (const Box& c : controls)
            onControl =
                onControl || (x >= c.x - 8 && x <= c.x + c.w + 8 && y >= c.y - 8 && y <= c.y + c.h + 8);
        if (!onControl) break;
    }
    return {x, y};
}

}  // namespace

ReadResult ReadAsPerson(AppDriver& app, const ReadOptions& options) {
    ReadResult result;
    // Points and pauses come from this one generator, so a seed repeats the same sequence as long
    // as the app answers in the same way.
    std::mt19937 random(options.seed);
    std::uniform_real_distribution<double> moment(0.1, 1.5);
    std::string lastLine;
    int tapsOnLine = 0, away = 0;
    auto shot = [&](const std::string& label) {
        if (options.onShot) options.onShot(label);
    };
    // Records the reason and takes a last picture, and `done` stays unset. Callers return its
    // value directly.
    auto stuck = [&](const std::string& why) {
        result.stuck = why;
        shot("stuck");
        return result;
    };
    for (int step = 0; step < options.maxSteps; ++step) {
        const json state = app.State();
        if (!AppDriver::Ok(state)) return stuck("no state: " + state.value("error", ""));
        // Checked before anything is tapped, so a condition that already holds ends the reading
        // without another touch.
        if (options.until && options.until(state)) {
            result.done = true;
            return result;
        }
        const json& reader = state["reader"];
        const std::string top = state.value("view", "");
        if (reader.is_null() || (top != "ReadView" && top != "ChatReadView")) {
            // Loading the next chapter, or a box over the reader (the cloakroom, entered by a
            // tap that landed on the hanger as it appeared): a person looks for its button.
            const json nodes = app.Nodes();
            bool answered = false;
            // The order is a preference: the first of these buttons shown on the top view is
            // tapped. If that tap fails, the next name is tried.
            for (const char* button :
                 {"confirmBtn", "consumeBtn", "unlockBtn", "okBtn", "sureBtn", "continueBtn", "returnBtn"})
                if (auto b = Named(nodes, button, top)) {
                    const Box r = RectOf(*b);
                    answered = app.TapAt(r.cx(), r.cy());
                    if (answered) break;
                }
            if (answered) {
                ++result.answers;
                // Only rounds without a button count towards the limit. With pauses of half a
                // second, 60 of them allow about 30 seconds of loading, and the count starts again
                // when the reader is back.
                shot("answered-" + top);
            } else if (++away > 60) {
                return stuck("the reader did not come back; on top: " + top);
            }
            app.Pause(0.5);
            continue;
        }
        away = 0;
        const std::string line = reader.value("lineId", "");
        const std::string box = reader.value("box", "");
        // A new line id means that the story moved, so the count of taps without effect starts
        // over.
        if (line != lastLine) {
            lastLine = line;
            tapsOnLine = 0;
        }
        const bool awaits = reader.value("awaitsInput", false);
        if (awaits || box == "select" || box == "input") {
            const json nodes = app.Nodes();
            bool acted = false;
            if (box == "input") {
                // The name box: its field emptied as a person does, then the name typed.
                for (const auto& n : nodes)
                    if (n.value("type", "") == "GTextInput" && Shown(n)) {
                        const Box r = RectOf(n);
                        // The field is tapped first so that the keys which follow go to it.
                        app.TapAt(r.cx(), r.cy());
                        const std::string shown = n.value("text", "");
                        // The size is in bytes and so never below the number of characters: "Zoë"
                        // has 4 bytes and gets 6 backspaces. Surplus ones meet an empty field.
                        if (!shown.empty()) app.Key("backspace", static_cast<int>(shown.size()) + 2);
                        app.Text(options.name);
                        app.Pause(moment(random));
                        shot("name-typed");
                        break;
                    }
                // Searched in the node list taken before typing, so the button is tapped where it
                // stood then.
                if (auto b = Named(nodes, "confirmBtn", "NameInput")) {
                    const Box r = RectOf(*b);
                    acted = app.TapAt(r.cx(), r.cy());
                }
            } else if (box == "select") {
                // A look picker: a person takes the look shown with its own button.
                for (const char* button : {"confirmBtn", "videoBtn", "buyBtn"})
                    if (auto b = Named(nodes, button, "RoleSelect")) {
                        shot("look-picker");
                        const Box r = RectOf(*b);
                        acted = app.TapAt(r.cx(), r.cy());
                        break;
                    }
            } else if (auto option = FirstOption(nodes)) {
                shot("choice");
                acted = app.TapAt(option->cx(), option->cy());
            }
            // An answered box skips the reading tap, which might otherwise hit whatever the answer
            // has just opened. If nothing could be answered, the code below taps the reading area
            // and counts it, so an unanswerable box ends as stuck.
            if (acted) {
                ++result.answers;
                app.Pause(moment(random));
                continue;
            }
        }
        // Reading on: a tap somewhere on the reading area, a moment later the next.
        const auto [x, y] = ReadingPoint(app.Nodes(), top, random);
        if (!app.TapAt(x, y)) return stuck("tap failed: " + app.LastError());
        ++result.taps;
        // A box that awaits input but offers nothing to answer holds the reader as fast as a lost tap does.
        if (++tapsOnLine > options.stuckTaps)
            return stuck("line " + line + " (box \"" + box + "\"" + (awaits ? ", awaiting input" : "") +
                         ") did not change over " + std::to_string(options.stuckTaps) + " taps");
        app.Pause(moment(random));
    }
    // The step limit also ends a reading in which lines keep changing but the caller's condition
    // never comes true.
    return stuck("still reading after " + std::to_string(options.maxSteps) + " steps");
}

}  // namespace qmtest
