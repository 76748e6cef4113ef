/*
 * Plays one device of an account test in a process of its own, so a step can be killed outright
 * and its stored data picked up by a later one. RunDevice starts the running binary again with the
 * step and its inputs in the environment, waits for it and returns how it ended and what it
 * printed. In the child, RunDeviceStepFromEnvironment builds a Device on the data directory, which
 * starts the account code, and hands it to the chosen step. The steps pump the engine until the
 * Device's log or sign-in count shows the wanted progress, and end through Fail when it does not
 * come.
 */
#include "DeviceProcess.h"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "AccountTestSupport.h"
#include "account/GameDataMgr.h"
#include "account/GameDataUploader.h"
#include "account/LoginControl.h"
#include "account/LoginMgr.h"
#include "account/Player.h"
#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "model/AccountEvents.h"
#include "model/AppEvents.h"
#include "model/GameData.h"
#include "platform/SDKMgr.h"
#include "storage/LocalStorage.h"
#include "ui/UIMgr.h"

// POSIX leaves this declaration to the program. It stands outside the namespace because inside it
// would name another variable, accounttest::environ.
extern char** environ;

namespace accounttest {

namespace {

// Setting() builds its names with the same prefix, so STEP, DIR, SERVICE and DIAMONDS are taken
// and cannot serve as names in a settings map.
constexpr const char* STEP_VAR = "QM_ACCOUNT_DEVICE_STEP";
constexpr const char* DIR_VAR = "QM_ACCOUNT_DEVICE_DIR";
constexpr const char* SERVICE_VAR = "QM_ACCOUNT_DEVICE_SERVICE";
constexpr const char* DIAMONDS_VAR = "QM_ACCOUNT_DEVICE_DIAMONDS";

// readlink writes no terminating zero, so the string is built from the returned length. A failure
// gives an empty path, which RunDevice then reports as a child that could not start.
std::string SelfPath() {
    std::vector<char> buf(4096);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

// The app's pieces on this process, with the cloud-save uploader in the scene.
class Device {
public:
    // The log sink goes in first so that the start of storage, login and player code is recorded
    // too. The service address is set before anything can send, and the sign-in handler is
    // registered before a step can sign in.
    Device(const std::string& dir, const std::string& origin) : clock(1767225600.0, 0) {
        // Workers log too.
        engine::SetLogSink([this](engine::LogLevel, std::string_view line) {
            std::lock_guard lock(logMutex);
            log.emplace_back(line);
        });
        OpenDevice(dir);
        NetConfig::baseUrl = origin;
        engine::Scene::Create("GameDataUploader")->AddComponent<GameDataUploader>();
        LoginMgr::Inst().Init();
        Player::Inst().Init();
        engine::EventBus::Inst().Register<LoginStateEvent>(this, [this](const LoginStateEvent& e) {
            if (e.isLogin) ++signIns;
        });
        engine::RunFrames(1);
    }
    // The sink holds `this`, so it stays until the app's pieces have stopped and is taken out
    // before the mutex and the list it writes to are destroyed.
    ~Device() {
        StopAppPieces();
        engine::ResetEngineForTests();
        engine::SetLogSink(nullptr);
    }

    size_t Logged(const std::string& part) const {
        std::lock_guard lock(logMutex);
        size_t n = 0;
        for (const auto& line : log)
            if (line.find(part) != std::string::npos) ++n;
        return n;
    }
    // Nothing empties the log, so `count` is a running total: a step asks for 1 after its sign-in
    // and for 2 after the change that follows. The flag makes it wait until the request is over as
    // well as logged.
    bool UploadsDone(size_t count) {
        return PumpUntil([&] { return Logged("上传数据成功") >= count && !GameDataControl::isUploading; });
    }
    // Returns false so that a step can end with `return device.Fail(...)`. It locks logMutex
    // itself, so the caller must not hold it.
    bool Fail(const std::string& why) const {
        std::cerr << "device step failed: " << why << "\n";
        std::lock_guard lock(logMutex);
        for (const auto& line : log) std::cerr << "  " << line << "\n";
        return false;
    }

    mutable std::mutex logMutex;
    std::vector<std::string> log;
    int signIns = 0;

private:
    engine::ScopedVirtualClock clock;
};

// A new account causes two uploads, its first data and then the changed balance. An empty journal
// at the end shows that the service's answer cleared the change.
bool FirstSignIn(Device& device, int diamonds) {
    SDKMgr::Inst().Login(AccountType::Facebook);
    if (!PumpUntil([&] { return device.signIns == 1; })) return device.Fail("no sign-in");
    if (!device.UploadsDone(1)) return device.Fail("the new account's data did not go up");
    Player::Inst().AddDiamond(diamonds, false);
    if (!device.UploadsDone(2)) return device.Fail("the balance change did not go up");
    if (GameDataMgr::GetUploadData()) return device.Fail("the change stayed journaled");
    return true;
}

// Acts out an app start on a directory that already holds an account: the stored one is put into
// GameData before LoginControl signs in with it.
bool StartAndAdd(Device& device, int diamonds) {
    auto last = GameDataMgr::GetLastAccountData();
    if (!last) return device.Fail("no account stored");
    GameData::Inst().accountData = last;
    bool signedIn = false;
    // No failure callback is passed, so a refused sign-in shows up as the wait below running out.
    LoginControl::Login([&](std::shared_ptr<LoginData>) { signedIn = true; }, nullptr, true);
    if (!PumpUntil([&] { return signedIn; })) return device.Fail("the start-up sign-in failed");
    if (!device.UploadsDone(1)) return device.Fail("the local data did not go up after the sign-in");
    Player::Inst().AddDiamond(diamonds, false);
    if (!device.UploadsDone(2)) return device.Fail("the balance change did not go up");
    return true;
}

// Signs in, then dies with a change on its way to the service.
bool KillDuringUpload(Device& device, int diamonds, const std::string& origin) {
    SDKMgr::Inst().Login(AccountType::Facebook);
    if (!PumpUntil([&] { return device.signIns == 1; }) || !device.UploadsDone(1))
        return device.Fail("no sign-in");
    // This client talks to the service's control paths outside the app's own request queue. The
    // rule must be in place before the balance changes, or the upload could pass without the
    // delay.
    httplib::Client control(origin);
    auto set =
        control.Post("/__control/faults",
                     R"({"path": "/brindle/passport/userst", "delayMs": 3000, "status": 503, "times": 1})",
                     "application/json");
    if (!set || set->status != 200) return device.Fail("the service took no fault rule");
    Player::Inst().AddDiamond(diamonds, false);
    // The rule is used up by the first upload the service receives (and then holds for 3 s):
    // once it is gone from the table, the change is on the service's side.
    auto received = [&] {
        auto list = control.Get("/__control/faults");
        if (!list || list->status != 200) return false;
        // With exceptions off, unreadable text parses to a value that is no object, which counts
        // as "not yet" and is asked for again.
        auto answer = nlohmann::json::parse(list->body, nullptr, false);
        return answer.is_object() && answer["data"]["faults"].is_array() && answer["data"]["faults"].empty();
    };
    if (!PumpUntil(received)) return device.Fail("the service never received the upload");
    // SIGKILL runs no destructors and flushes no buffers, so pending output is written out by hand
    // first.
    std::cout.flush();
    ::kill(::getpid(), SIGKILL);
    // Reached only if the kill itself failed; the step then ends as an ordinary failure instead of
    // by a signal.
    return false;
}

std::string Setting(const char* name) {
    const char* value = std::getenv((std::string("QM_ACCOUNT_DEVICE_") + name).c_str());
    return value ? value : "";
}

// Whether the service has taken the one-time fault rule of a path: the request reached it.
bool ServiceTookRule(httplib::Client& control, const std::string& path) {
    auto list = control.Get("/__control/faults");
    // A failed request counts as "not taken", so the caller's PumpUntil simply asks again.
    if (!list || list->status != 200) return false;
    auto j = nlohmann::json::parse(list->body, nullptr, false);
    if (!j.is_object() || !j.contains("data") || !j["data"].is_object() || !j["data"].contains("faults"))
        return false;
    for (const auto& rule : j["data"]["faults"])
        if (rule.value("path", std::string()) == path) return false;
    return true;
}

// Signs in (a provider account, or the stored last one as at start-up), lets
// the cloud save settle, then checks the stored texts and that the device is
// still signed in and was never told the account is in use elsewhere.
bool SignInAndExpect(Device& device) {
    // Has to come before the sign-in, because the uploads that follow count on from this version.
    if (const std::string version = Setting("VERSION"); !version.empty())
        GameData::Inst().SetUploadVersion(std::stoll(version));
    if (const std::string account = Setting("ACCOUNT"); !account.empty()) {
        SDKMgr::DeliverNativeCallback("OnLoginSuccess", account);
        if (!PumpUntil([&] { return device.signIns == 1; })) return device.Fail("no provider sign-in");
    } else {
        auto last = GameDataMgr::GetLastAccountData();
        if (!last) return device.Fail("no account stored");
        GameData::Inst().accountData = last;
        bool signedIn = false;
        LoginControl::Login([&](std::shared_ptr<LoginData>) { signedIn = true; }, nullptr, true);
        if (!PumpUntil([&] { return signedIn; })) return device.Fail("the start-up sign-in failed");
    }
    if (!PumpUntil([] { return GameDataControl::IsIdle(); }))
        return device.Fail("the cloud save never settled");
    // Gives views and events that were put off to a later frame the time to appear before the
    // checks look for them.
    engine::RunFrames(3);
    std::stringstream expected(Setting("EXPECT"));
    std::string pair;
    // "currentDiamondsCount=31;music=0" gives two checks. The first '=' splits a pair, so a text
    // may contain further ones but no ';'. A piece without '=' is skipped, and "key=" expects an
    // empty text.
    while (std::getline(expected, pair, ';')) {
        const size_t eq = pair.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = pair.substr(0, eq), want = pair.substr(eq + 1);
        const std::string got = engine::Preferences::Inst().GetString(key);
        if (got != want) return device.Fail(key + " is " + got + ", not " + want);
    }
    if (GameData::Inst().token.empty() || !GameData::Inst().accountData) return device.Fail("signed out");
    if (UIMgr::Inst().CheckViewOpen("AlertMessageView"))
        return device.Fail("told the account is in use elsewhere");
    // Reads the log because the stored texts alone could hide a clearing: a later restore may have
    // filled them again.
    if (device.Logged("切换账号，清空数据")) return device.Fail("its data was cleared");
    return true;
}

// Signs in, asks for a change upload that the service holds for a while and,
// behind it, the resume probe; dies once the service has the upload in hand.
bool KillWhileTheServiceHoldsTheUpload(Device& device, int diamonds, const std::string& origin) {
    SDKMgr::Inst().Login(AccountType::Facebook);
    if (!PumpUntil([&] { return device.signIns == 1; }) || !device.UploadsDone(1))
        return device.Fail("no sign-in");
    httplib::Client control(origin);
    const std::string path = "/brindle/passport/userst";
    auto set =
        control.Post("/__control/faults", R"({"path": ")" + path + R"(", "delayMs": 2000, "times": 1})",
                     "application/json");
    if (!set || set->status != 200) return device.Fail("the service took no fault rule");
    Player::Inst().AddDiamond(diamonds, false);
    // Sent while the upload is still unanswered, so the probe has to wait behind it in the queue
    // when the process dies.
    engine::EventBus::Inst().Send(OnAppResumeEvent{});
    if (!PumpUntil([&] { return ServiceTookRule(control, path); }))
        return device.Fail("the upload never arrived");
    std::cout.flush();
    ::kill(::getpid(), SIGKILL);
    return false;
}

}  // namespace

// The result is 2 when the directory or the service is missing, 1 for a failed or unknown step and
// 0 for success. A step that kills the process returns nothing; the parent sees the signal
// instead.
int RunDeviceStepFromEnvironment() {
    const std::string step = std::getenv(STEP_VAR);
    const char* dir = std::getenv(DIR_VAR);
    const char* origin = std::getenv(SERVICE_VAR);
    const char* diamonds = std::getenv(DIAMONDS_VAR);
    if (!dir || !origin) {
        std::cerr << "device step " << step << " needs " << DIR_VAR << " and " << SERVICE_VAR << "\n";
        return 2;
    }
    const int amount = diamonds ? std::atoi(diamonds) : 0;
    engine::SetLogToStderr(false);
    Device device(dir, origin);
    bool ok = false;
    if (step == "first-sign-in")
        ok = FirstSignIn(device, amount);
    else if (step == "start-and-add")
        ok = StartAndAdd(device, amount);
    else if (step == "kill-during-upload")
        ok = KillDuringUpload(device, amount, origin);
    else if (step == "sign-in-and-expect")
        ok = SignInAndExpect(device);
    else if (step == "kill-while-the-service-holds-the-upload")
        ok = KillWhileTheServiceHoldsTheUpload(device, amount, origin);
    else
        device.Fail("unknown step " + step);
    return ok ? 0 : 1;
}

// The settings travel through this process's own environment, which the other overload copies for
// the child. They are unset afterwards so that the next child does not inherit them. No other
// thread may use the environment meanwhile.
DeviceOutcome RunDevice(const std::string& step, const std::string& dataDir, const std::string& serviceOrigin,
                        const std::map<std::string, std::string>& settings) {
    for (const auto& [name, value] : settings)
        setenv(("QM_ACCOUNT_DEVICE_" + name).c_str(), value.c_str(), 1);
    DeviceOutcome outcome = RunDevice(step, dataDir, serviceOrigin, 0);
    for (const auto& [name, value] : settings) unsetenv(("QM_ACCOUNT_DEVICE_" + name).c_str());
    return outcome;
}

DeviceOutcome RunDevice(const std::string& step, const std::string& dataDir, const std::string& serviceOrigin,
                        int diamonds) {
    DeviceOutcome outcome;
    // Lies beside the data directory, not in it, so the output does not mix with the app's files:
    // /tmp/d1 gives /tmp/d1.device-output.txt.
    const std::string outputPath = dataDir + ".device-output.txt";
    std::vector<std::string> variables = {std::string(STEP_VAR) + "=" + step,
                                          std::string(DIR_VAR) + "=" + dataDir,
                                          std::string(SERVICE_VAR) + "=" + serviceOrigin,
                                          std::string(DIAMONDS_VAR) + "=" + std::to_string(diamonds)};
    for (char** e = environ; *e; ++e) variables.emplace_back(*e);
    // The pointers lead into the strings of `variables`, so they are taken once that list is
    // complete; adding to it later could move the strings.
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    const std::string self = SelfPath();
    // The program name alone, so the child gets none of the parent's test arguments.
    std::vector<char*> argv = {const_cast<char*>(self.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: stdout is opened on the file first and stderr then made a copy of it, so
    // both share one file position and do not overwrite each other.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error code directly. The outcome then keeps its defaults: exited
    // false, exitCode -1, signal 0.
    if (rc != 0) {
        outcome.output = "could not start " + self;
        return outcome;
    }
    int status = 0;
    // A signal handler can interrupt the wait. Without the retry, status would still be 0 and read
    // as an exit with code 0.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.exited = WIFEXITED(status);
    outcome.exitCode = outcome.exited ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    std::ifstream in(outputPath);
    std::stringstream text;
    text << in.rdbuf();
    outcome.output = text.str();
    std::remove(outputPath.c_str());
    return outcome;
}

}  // namespace accounttest
