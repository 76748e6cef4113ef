#include "devtools/AutomationPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "account/Player.h"
#include "engine/Clock.h"
#include "engine/Hash.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/MainQueue.h"
#include "engine/Settings.h"
#include "gui/GComponent.h"
#include "gui/GRoot.h"
#include "gui/TestDriver.h"
#include "gui/Transition.h"
#include "gui/TweenManager.h"
#include "gui/UIPanel.h"
#include "ui/UIMgr.h"

using nlohmann::json;

namespace {

constexpr double DEFAULT_WAIT_SECONDS = 10;
constexpr double DEFAULT_DRAG_SECONDS = 0.3;
// A line longer than this is no request; the connection is closed.
constexpr size_t MAX_LINE = 1 << 20;

json Fail(const std::string& error) {
    return json{{"ok", false}, {"error", error}};
}

json Ok(json fields = json::object()) {
    fields["ok"] = true;
    return fields;
}

// ---- main thread: the commands ------------------------------------------------

struct MainState {
    AutomationOptions options;
    AutomationBackend backend;
};

MainState& Main() {
    static MainState state;
    return state;
}

std::string TopView() {
    if (!UIMgr::HasInst()) return {};
    const auto& panels = UIMgr::Inst().GetAllUiPanel();
    return panels.empty() ? std::string() : panels.back().first;
}

json ViewStack() {
    json views = json::array();
    if (!UIMgr::HasInst()) return views;
    const auto& panels = UIMgr::Inst().GetAllUiPanel();
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) views.push_back(it->first);
    return views;
}

gui::Vec2 ToPixels(gui::Vec2 design) {
    auto& b = Main().backend;
    return b.designToPixels ? b.designToPixels(design) : design;
}

// The object's rect on the window in pixels: x, y, width, height.
gui::Rect PixelRect(const gui::GObject* obj) {
    const gui::Rect g = obj->LocalToGlobal(gui::Rect{0, 0, obj->Width(), obj->Height()});
    const gui::Vec2 a = ToPixels({g.x, g.y}), b = ToPixels({g.Right(), g.Bottom()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

std::string PathOf(const gui::GObject* obj) {
    // Unnamed steps are left out: a path is found name by name, each below the one before.
    std::string path;
    std::vector<const gui::GObject*> chain;
    for (const gui::GObject* o = obj; o && o->Parent(); o = o->Parent()) chain.push_back(o);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->Name().empty()) continue;
        if (!path.empty()) path += '/';
        path += (*it)->Name();
    }
    return path;
}

// A node is reported with the part of it a clipping ancestor (a list, a scroll
// pane, a hidden overflow) lets show; a node it hides wholly is left out, as a
// person would not see it.
void CollectTree(const gui::GComponent* from, json& out,
                 const std::optional<gui::Rect>& clip = std::nullopt) {
    std::optional<gui::Rect> inner = clip;
    if (from->Overflow() != gui::OverflowType::Visible && from->Parent()) {
        const gui::Margin& m = from->GetMargin();
        const gui::Rect g =
            from->LocalToGlobal(gui::Rect{m.left, m.top, from->ViewWidth(), from->ViewHeight()});
        const gui::Vec2 a = ToPixels({g.x, g.y}), b = ToPixels({g.Right(), g.Bottom()});
        const gui::Rect view{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                             std::fabs(b.y - a.y)};
        inner = clip ? clip->Intersect(view) : view;
    }
    for (const auto& child : from->Children()) {
        if (!child->InternalVisible()) continue;
        gui::Rect r = PixelRect(child.get());
        if (inner) {
            if (!r.Overlaps(*inner) && !(r.width == 0 || r.height == 0)) continue;
            r = r.Intersect(*inner);
        }
        json node = {{"path", PathOf(child.get())},
                     {"name", child->Name()},
                     {"type", child->TypeName()},
                     {"text", child->Text()},
                     {"rect", {r.x, r.y, r.width, r.height}},
                     {"touchable", child->Touchable()}};
        if (child->Alpha() < 1) node["alpha"] = child->Alpha();
        out.push_back(std::move(node));
        if (auto* com = dynamic_cast<const gui::GComponent*>(child.get())) CollectTree(com, out, inner);
    }
}

bool TextOnScreen(const gui::GComponent* from, const std::string& text) {
    for (const auto& child : from->Children()) {
        if (!child->InternalVisible()) continue;
        if (child->Text().find(text) != std::string::npos) return true;
        if (auto* com = dynamic_cast<const gui::GComponent*>(child.get()))
            if (TextOnScreen(com, text)) return true;
    }
    return false;
}

bool Idle() {
    const size_t tweens = gui::TweenManager::HasInst() ? gui::TweenManager::Inst().BoundedRunningCount() : 0;
    return tweens == 0 && gui::Transition::BoundedPlayingCount() == 0;
}

json ReaderJson() {
    const AutomationReaderFacts facts =
        AutomationSlots::readerFacts.Filled() ? AutomationSlots::readerFacts() : AutomationReaderFacts{};
    if (!facts.reading) return nullptr;
    return json{{"storyId", facts.storyId}, {"kind", facts.kind}, {"chapterIndex", facts.chapterIndex},
                {"lineId", facts.lineId},   {"box", facts.box},   {"awaitsInput", facts.awaitsInput}};
}

std::string CurrentLineId() {
    if (!AutomationSlots::readerFacts.Filled()) return {};
    const AutomationReaderFacts facts = AutomationSlots::readerFacts();
    return facts.reading ? facts.lineId : std::string();
}

json State() {
    return Ok({{"view", TopView()},
               {"views", ViewStack()},
               {"diamonds", Player::Inst().DiamondCnt()},
               {"tickets", Player::Inst().TicketCnt()},
               {"idle", Idle()},
               {"frame", engine::Clock::Get().FrameCount()},
               {"time", engine::Clock::Get().FrameTime()},
               {"reader", ReaderJson()}});
}

std::optional<gui::Vec2> PointField(const json& request, const char* key, std::string& error) {
    const auto it = request.find(key);
    if (it == request.end()) {
        error = std::string("missing field \"") + key + "\"";
        return std::nullopt;
    }
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
        error = std::string("\"") + key + "\" is no [x, y] of numbers";
        return std::nullopt;
    }
    return gui::Vec2{(*it)[0].get<float>(), (*it)[1].get<float>()};
}

std::optional<double> SecondsField(const json& request, const char* key, double fallback,
                                   std::string& error) {
    const auto it = request.find(key);
    if (it == request.end()) return fallback;
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0) {
        error = std::string("\"") + key + "\" is no number of seconds";
        return std::nullopt;
    }
    return it->get<double>();
}

std::optional<std::string> StringField(const json& request, const char* key, std::string& error) {
    const auto it = request.find(key);
    if (it == request.end() || !it->is_string()) {
        error = std::string("missing text field \"") + key + "\"";
        return std::nullopt;
    }
    return it->get<std::string>();
}

// A command that lasts over frames. Its step runs once a frame (frame hook)
// until it answers; on the stepped clock it asks for the frames it needs.
class Job {
public:
    using Step = std::function<std::optional<json>()>;
    Job(Step step, std::function<void(json)> done) : step_(std::move(step)), done_(std::move(done)) {}

    static void Start(Step step, std::function<void(json)> done) {
        auto job = std::make_shared<Job>(std::move(step), std::move(done));
        if (job->Poll()) return;
        job->hook_ = engine::Loop::Inst().AddFrameHook([job] {
            if (job->Poll()) engine::Loop::Inst().RemoveFrameHook(job->hook_);
        });
    }

private:
    bool Poll() {
        if (finished_) return true;
        std::optional<json> answer = step_();
        if (!answer) return false;
        finished_ = true;
        auto done = std::move(done_);
        done(std::move(*answer));
        return true;
    }
    Step step_;
    std::function<void(json)> done_;
    int hook_ = 0;
    bool finished_ = false;
};

// Input at moments after the command began; answers on the frame after the
// last event was pushed, when the input phase has handed it to the UI.
struct InputAct {
    double at;
    std::function<void()> push;
};

void StartInput(std::vector<InputAct> acts, std::function<void(json)> done) {
    std::sort(acts.begin(), acts.end(), [](const InputAct& a, const InputAct& b) { return a.at < b.at; });
    const double start = engine::Clock::Get().FrameTime();
    auto next = std::make_shared<size_t>(0);
    auto lastPushFrame = std::make_shared<int64_t>(-1);
    auto shared = std::make_shared<std::vector<InputAct>>(std::move(acts));
    Job::Start(
        [=]() -> std::optional<json> {
            engine::Loop& loop = engine::Loop::Inst();
            const double now = engine::Clock::Get().FrameTime() - start;
            while (*next < shared->size() && (*shared)[*next].at <= now + 1e-9) {
                (*shared)[*next].push();
                *lastPushFrame = engine::Clock::Get().FrameCount();
                ++*next;
            }
            if (*next < shared->size()) {
                if (loop.Stepped() && loop.OwedFrames() == 0) loop.StepFrames(1);
                return std::nullopt;
            }
            if (engine::Clock::Get().FrameCount() > *lastPushFrame) return Ok();
            engine::Loop::Wake();  // a stepped loop runs the next frame at once
            return std::nullopt;
        },
        std::move(done));
}

std::optional<gui::Vec2> TapPoint(const json& request, std::string& error) {
    if (auto path = request.find("path"); path != request.end()) {
        if (!path->is_string()) {
            error = "\"path\" is no text";
            return std::nullopt;
        }
        gui::GObject* obj = gui::TestDriver::Find(path->get<std::string>());
        if (!obj || !obj->OnStage()) {
            error = "no visible node at \"" + path->get<std::string>() + "\"";
            return std::nullopt;
        }
        const gui::Rect r = PixelRect(obj);
        return gui::Vec2{r.x + r.width / 2, r.y + r.height / 2};
    }
    return PointField(request, "at", error);
}

void Tap(const json& request, std::function<void(json)> done) {
    std::string error;
    const auto point = TapPoint(request, error);
    const auto hold = SecondsField(request, "hold", 0, error);
    if (!point || !hold) return done(Fail(error));
    auto& b = Main().backend;
    if (!b.pointer) return done(Fail("this run has no input backend"));
    const gui::Vec2 p = *point;
    StartInput({{0, [p] { Main().backend.pointer(AutomationBackend::Phase::Down, p); }},
                {*hold, [p] { Main().backend.pointer(AutomationBackend::Phase::Up, p); }}},
               std::move(done));
}

void Drag(const json& request, std::function<void(json)> done) {
    std::string error;
    const auto from = PointField(request, "from", error);
    const auto to = from ? PointField(request, "to", error) : std::nullopt;
    const auto duration = to ? SecondsField(request, "duration", DEFAULT_DRAG_SECONDS, error) : std::nullopt;
    if (!from || !to || !duration) return done(Fail(error));
    if (!Main().backend.pointer) return done(Fail("this run has no input backend"));
    std::vector<InputAct> acts;
    const gui::Vec2 a = *from, b = *to;
    auto push = [](AutomationBackend::Phase phase, gui::Vec2 p) {
        return [phase, p] { Main().backend.pointer(phase, p); };
    };
    acts.push_back({0, push(AutomationBackend::Phase::Down, a)});
    const double frame = engine::Loop::Inst().FrameLength();
    const int moves = std::max(1, static_cast<int>(std::ceil(*duration / frame - 1e-9)));
    for (int i = 1; i <= moves; ++i) {
        const float t = static_cast<float>(i) / moves;
        acts.push_back({*duration * t, push(AutomationBackend::Phase::Move,
                                            {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t})});
    }
    acts.push_back({*duration + 1e-6, push(AutomationBackend::Phase::Up, b)});
    StartInput(std::move(acts), std::move(done));
}

// SDL key codes by name: the printable ones are their character.
std::optional<int> KeyCode(const std::string& name) {
    static const std::vector<std::pair<const char*, int>> named = {
        {"backspace", 8},     {"tab", 9},           {"return", 13},     {"enter", 13},
        {"escape", 27},       {"space", 32},        {"delete", 127},    {"right", 0x4000004F},
        {"left", 0x40000050}, {"down", 0x40000051}, {"up", 0x40000052}, {"back", 0x4000010E},
    };
    for (const auto& [n, code] : named)
        if (name == n) return code;
    if (name.size() == 1 && name[0] > 32 && name[0] < 127)
        return static_cast<int>(std::tolower(static_cast<unsigned char>(name[0])));
    return std::nullopt;
}

void Key(const json& request, std::function<void(json)> done) {
    std::string error;
    const auto name = StringField(request, "key", error);
    if (!name) return done(Fail(error));
    const auto code = KeyCode(*name);
    if (!code) return done(Fail("unknown key \"" + *name + "\""));
    if (!Main().backend.key) return done(Fail("this run has no input backend"));
    const int times = request.value("times", 1);
    if (times < 1 || times > 1000) return done(Fail("\"times\" is 1 to 1000"));
    const int c = *code;
    std::vector<InputAct> acts;
    for (int i = 0; i < times; ++i) {
        acts.push_back({0, [c] { Main().backend.key(c, true); }});
        acts.push_back({0, [c] { Main().backend.key(c, false); }});
    }
    StartInput(std::move(acts), std::move(done));
}

void Text(const json& request, std::function<void(json)> done) {
    std::string error;
    const auto text = StringField(request, "text", error);
    if (!text) return done(Fail(error));
    if (!Main().backend.text) return done(Fail("this run has no input backend"));
    const std::string t = *text;
    StartInput({{0, [t] { Main().backend.text(t); }}}, std::move(done));
}

json Shot() {
    auto& b = Main().backend;
    if (!b.screenshot) return Fail("this run draws no picture");
    const std::string path = engine::DataDir() + "/automation-shot.png";
    if (!b.screenshot(path)) return Fail("the screenshot could not be written");
    std::ifstream in(path, std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ::unlink(path.c_str());
    if (png.empty()) return Fail("the screenshot could not be read");
    const gui::Vec2 size = b.pixelSize ? b.pixelSize() : gui::Vec2{};
    return Ok({{"png", engine::Base64Encode(png)}, {"width", size.x}, {"height", size.y}});
}

void Wait(const json& request, std::function<void(json)> done) {
    std::string error;
    const auto timeout = SecondsField(request, "timeout", DEFAULT_WAIT_SECONDS, error);
    const auto what = StringField(request, "for", error);
    if (!timeout || !what) return done(Fail(error));
    std::function<bool()> holds;
    std::string describe = *what;
    if (*what == "idle") {
        holds = Idle;
    } else if (*what == "view") {
        const auto name = StringField(request, "name", error);
        if (!name) return done(Fail(error));
        holds = [n = *name] { return TopView() == n; };
        describe = "view " + *name + " on top";
    } else if (*what == "text") {
        const auto text = StringField(request, "text", error);
        if (!text) return done(Fail(error));
        holds = [t = *text] { return TextOnScreen(&gui::GRoot::Inst(), t); };
        describe = "text \"" + *text + "\"";
    } else if (*what == "line") {
        std::string from = request.contains("from") && request["from"].is_string()
                               ? request["from"].get<std::string>()
                               : CurrentLineId();
        holds = [from] {
            const std::string now = CurrentLineId();
            return !now.empty() && now != from;
        };
        describe = "the line id to change from \"" + from + "\"";
    } else {
        return done(Fail("unknown condition \"" + *what + "\" (idle, view, text, line)"));
    }
    // Stepped: clock seconds, a frame at a time, each letting a moment of real
    // time pass while nothing is queued so loopback answers keep up. Paced: real seconds.
    const bool stepped = engine::Loop::Inst().Stepped();
    const double start = stepped ? engine::Clock::Get().FrameTime() : engine::Clock::Get().MonotonicSeconds();
    const auto realStart = std::chrono::steady_clock::now();
    Job::Start(
        [=]() -> std::optional<json> {
            if (holds()) return Ok({{"time", engine::Clock::Get().FrameTime()}});
            const double now =
                stepped ? engine::Clock::Get().FrameTime() : engine::Clock::Get().MonotonicSeconds();
            const double realSpent =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
            if (now - start >= *timeout || realSpent > std::max(60.0, *timeout * 4))
                return Fail("timed out after " + std::to_string(*timeout) + " s waiting for " + describe);
            engine::Loop& loop = engine::Loop::Inst();
            if (stepped && loop.OwedFrames() == 0) {
                if (engine::MainQueue::Pending() == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                loop.StepFrames(1);
            }
            return std::nullopt;
        },
        std::move(done));
}

void Advance(const json& request, std::function<void(json)> done) {
    std::string error;
    const auto seconds = SecondsField(request, "seconds", -1, error);
    if (!seconds || *seconds < 0) return done(Fail(error.empty() ? "missing field \"seconds\"" : error));
    if (*seconds > 3600) return done(Fail("\"seconds\" is at most 3600"));
    engine::Loop& loop = engine::Loop::Inst();
    if (loop.Stepped()) {
        const long frames = static_cast<long>(std::llround(*seconds / loop.FrameLength()));
        loop.StepFrames(frames);
    }
    const double until = engine::Clock::Get().FrameTime() + *seconds - 1e-6;
    Job::Start(
        [until]() -> std::optional<json> {
            const bool reached = engine::Loop::Inst().Stepped() ? engine::Loop::Inst().OwedFrames() == 0
                                                                : engine::Clock::Get().FrameTime() >= until;
            if (!reached) return std::nullopt;
            return Ok({{"time", engine::Clock::Get().FrameTime()}});
        },
        std::move(done));
}

// ---- the listener thread ----------------------------------------------------

struct ServerState {
    std::mutex mutex;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    int listenFd = -1;
    int port = 0;
    std::string token;
};

ServerState& Server() {
    static ServerState* state = new ServerState();  // the listener may outlive static destruction
    return *state;
}

std::string NewToken() {
    std::string bytes(32, '\0');
    std::ifstream random("/dev/urandom", std::ios::binary);
    random.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!random) return {};
    static const char* hex = "0123456789abcdef";
    std::string token;
    for (unsigned char c : bytes) {
        token += hex[c >> 4];
        token += hex[c & 15];
    }
    return token;
}

bool WriteToken(const std::string& path, const std::string& token) {
    ::unlink(path.c_str());  // a file someone else made stays theirs; ours is new
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    const std::string text = token + "\n";
    ok = ok && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = (::close(fd) == 0) && ok;
    return ok;
}

bool SameText(const std::string& a, const std::string& b) {
    // Constant time for equal lengths: the token's length is no secret.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

void SendLine(int fd, const json& answer) {
    const std::string line = answer.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

// Hands the request to the main thread and waits for its answer.
json Exchange(const json& request) {
    auto promise = std::make_shared<std::promise<json>>();
    std::future<json> answer = promise->get_future();
    engine::MainQueue::Post([request, promise] {
        auto once = std::make_shared<std::atomic<bool>>(false);
        AutomationPort::Handle(request, [promise, once](json a) {
            if (!once->exchange(true)) promise->set_value(std::move(a));
        });
    });
    // The post itself ends a sleeping loop's event wait; a stepped loop waits on its own.
    engine::Loop::Wake();
    ServerState& s = Server();
    while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (s.stop.load()) return Fail("the app is stopping");
    return answer.get();
}

json Parse(const std::string& line, std::string& error) {
    json value = json::parse(line, nullptr, false);
    if (value.is_discarded()) {
        error = "bad JSON";
        return nullptr;
    }
    if (!value.is_object()) {
        error = "a request is one JSON object";
        return nullptr;
    }
    return value;
}

void Listen() {
    ServerState& s = Server();
    int client = -1;
    bool authed = false;
    std::string buffer;
    auto dropClient = [&] {
        if (client >= 0) ::close(client);
        client = -1;
        authed = false;
        buffer.clear();
    };
    while (!s.stop.load()) {
        pollfd fds[2] = {{s.listenFd, POLLIN, 0}, {client, POLLIN, 0}};
        const int ready = ::poll(fds, client >= 0 ? 2 : 1, 100);
        if (ready <= 0) continue;
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(s.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                if (client >= 0) {
                    SendLine(fd, Fail("another client is connected"));
                    ::close(fd);
                } else {
                    client = fd;
                }
            }
        }
        if (client < 0 || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char chunk[4096];
        const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) {
            dropClient();
            continue;
        }
        buffer.append(chunk, static_cast<size_t>(n));
        size_t eol;
        while (client >= 0 && (eol = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, eol);
            buffer.erase(0, eol + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            std::string error;
            const json request = Parse(line, error);
            if (!authed) {
                const bool good = request.is_object() && request.contains("token") &&
                                  request["token"].is_string() &&
                                  SameText(request["token"].get<std::string>(), s.token);
                SendLine(client,
                         good ? Ok() : Fail("the first line must be {\"token\": ...} with the token"));
                if (good)
                    authed = true;
                else
                    dropClient();
                continue;
            }
            SendLine(client, request.is_null() ? Fail(error) : Exchange(request));
        }
        if (client >= 0 && buffer.size() > MAX_LINE) {
            SendLine(client, Fail("line too long"));
            dropClient();
        }
    }
    dropClient();
}

}  // namespace

void AutomationPort::Configure(const AutomationOptions& options, AutomationBackend backend) {
    Main().options = options;
    Main().backend = std::move(backend);
}

const AutomationOptions& AutomationPort::Options() {
    return Main().options;
}

bool AutomationPort::Start() {
    ServerState& s = Server();
    if (s.running.load()) return true;
    const int port = Main().options.port;
    if (port < 0 || port > 65535) return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        engine::LogError(std::string("automation: no socket: ") + std::strerror(errno));
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never another machine
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        engine::LogError("automation: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                         std::strerror(errno));
        ::close(fd);
        return false;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string token = NewToken();
    const std::string tokenPath = engine::DataDir() + "/automation.token";
    if (token.empty() || !WriteToken(tokenPath, token)) {
        engine::LogError("automation: cannot write the token to " + tokenPath);
        ::close(fd);
        return false;
    }
    s.listenFd = fd;
    s.port = ntohs(addr.sin_port);
    s.token = token;
    s.stop = false;
    s.running = true;
    s.thread = std::thread(Listen);
    engine::LogInfo("automation: listening on 127.0.0.1:" + std::to_string(s.port));
    return true;
}

void AutomationPort::Stop() {
    ServerState& s = Server();
    if (!s.running.load()) return;
    s.stop = true;
    if (s.thread.joinable()) s.thread.join();
    ::close(s.listenFd);
    s.listenFd = -1;
    s.running = false;
    ::unlink((engine::DataDir() + "/automation.token").c_str());
}

bool AutomationPort::Running() {
    return Server().running.load();
}

int AutomationPort::BoundPort() {
    return Server().port;
}

std::string AutomationPort::Token() {
    return Server().token;
}

void AutomationPort::Handle(const json& request, std::function<void(json)> done) {
    std::string error;
    const auto cmd = request.is_object() ? StringField(request, "cmd", error) : std::nullopt;
    if (!cmd) return done(Fail(request.is_object() ? error : "a request is one JSON object"));
    if (*cmd == "tree") {
        json nodes = json::array();
        CollectTree(&gui::GRoot::Inst(), nodes);
        const gui::Vec2 size = Main().backend.pixelSize ? Main().backend.pixelSize() : gui::Vec2{};
        return done(Ok({{"nodes", std::move(nodes)}, {"width", size.x}, {"height", size.y}}));
    }
    if (*cmd == "views") return done(Ok({{"views", ViewStack()}}));
    if (*cmd == "state") return done(State());
    if (*cmd == "shot") return done(Shot());
    if (*cmd == "tap") return Tap(request, std::move(done));
    if (*cmd == "drag") return Drag(request, std::move(done));
    if (*cmd == "key") return Key(request, std::move(done));
    if (*cmd == "text") return Text(request, std::move(done));
    if (*cmd == "wait") return Wait(request, std::move(done));
    if (*cmd == "advance") return Advance(request, std::move(done));
    done(Fail("unknown command \"" + *cmd + "\""));
}
