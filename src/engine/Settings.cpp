#include "engine/Settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

#ifndef QM_SOURCE_ASSETS_DIR
#define QM_SOURCE_ASSETS_DIR "assets"
#endif

namespace engine {

namespace {

constexpr const char* LOCAL_SERVICE = "http://127.0.0.1:18480";

// Used when settings.json is missing or lacks a key, so a broken install still starts.
const std::map<std::string, std::string>& BuiltInDefaults() {
    static const std::map<std::string, std::string> defaults = {
        {"server.url.production", LOCAL_SERVICE},
        {"server.url.test", LOCAL_SERVICE},
        {"server.url.development", LOCAL_SERVICE},
        {"push.url", LOCAL_SERVICE},
        {"store.link", "https://play.google.com/store/apps/details?id=com.quillmoor.reader"},
        {"font.default", "Mulish-Medium"},
        {"font.file", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {"debug.password", ""},
        {"encrypt.key", ""},
        {"data.dir", ""},
        {"app.version", "1.0.0"},
    };
    return defaults;
}

void Flatten(const nlohmann::json& node, const std::string& prefix, std::map<std::string, std::string>& out) {
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it)
            Flatten(it.value(), prefix.empty() ? it.key() : prefix + "." + it.key(), out);
        return;
    }
    if (prefix.empty()) return;
    if (node.is_string()) {
        out[prefix] = node.get<std::string>();
    } else if (node.is_null()) {
        out[prefix] = "";
    } else {
        out[prefix] = node.dump();
    }
}

std::string EnvName(const std::string& key) {
    std::string name = "QM_";
    for (char c : key)
        name.push_back(c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return name;
}

std::mutex& DataDirMutex() {
    static std::mutex m;
    return m;
}

std::string& DataDirOverride() {
    static std::string dir;
    return dir;
}

std::string UserDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg);
    const char* home = std::getenv("HOME");
    std::string h = home && home[0] ? home : "";
    if (h.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) h = pw->pw_dir;
    }
    if (h.empty()) h = "/tmp";
    return h + "/.local/share";
}

}  // namespace

struct Settings::Impl {
    mutable std::mutex mutex;
    std::map<std::string, std::string> file;
    std::map<std::string, std::string> overrides;
};

Settings::Settings() : impl_(std::make_shared<Impl>()) {
    Load();
}

void Settings::Load() {
    LoadFile(AssetsDir() + "/settings.json");
}

void Settings::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        LogError("settings: cannot read " + path + "; using built-in defaults");
        return;
    }
    std::map<std::string, std::string> values;
    try {
        nlohmann::json root = nlohmann::json::parse(in);
        if (!root.is_object()) {
            LogError("settings: " + path + " is not a JSON object; using built-in defaults");
            return;
        }
        Flatten(root, "", values);
    } catch (const nlohmann::json::exception& e) {
        LogError("settings: cannot parse " + path + ": " + e.what() + "; using built-in defaults");
        return;
    }
    std::lock_guard lock(impl_->mutex);
    impl_->file = std::move(values);
}

std::optional<std::string> Settings::Lookup(const std::string& key) const {
    {
        std::lock_guard lock(impl_->mutex);
        if (auto it = impl_->overrides.find(key); it != impl_->overrides.end()) return it->second;
    }
    if (const char* env = std::getenv(EnvName(key).c_str())) return std::string(env);
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->file.find(key); it != impl_->file.end()) return it->second;
    if (auto it = BuiltInDefaults().find(key); it != BuiltInDefaults().end()) return it->second;
    return std::nullopt;
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
    return Lookup(key).value_or(fallback);
}

int64_t Settings::GetInt(const std::string& key, int64_t fallback) const {
    auto v = Lookup(key);
    if (!v || v->empty()) return fallback;
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(v->c_str(), &end, 10);
    if (errno != 0 || end == v->c_str() || *end != '\0') {
        LogWarning("settings: " + key + " is not a whole number: " + *v);
        return fallback;
    }
    return n;
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
    auto v = Lookup(key);
    if (!v || v->empty()) return fallback;
    std::string s;
    for (char c : *v) s.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (s == "true" || s == "1" || s == "yes" || s == "on") return true;
    if (s == "false" || s == "0" || s == "no" || s == "off") return false;
    LogWarning("settings: " + key + " is not a yes/no value: " + *v);
    return fallback;
}

void Settings::Set(const std::string& key, const std::string& value) {
    std::lock_guard lock(impl_->mutex);
    impl_->overrides[key] = value;
}

std::string AssetsDir() {
    if (const char* env = std::getenv("QM_ASSETS_DIR"); env && env[0]) return env;
    return QM_SOURCE_ASSETS_DIR;
}

namespace {
std::string ResolvedDataDir() {
    std::string dir;
    {
        std::lock_guard lock(DataDirMutex());
        dir = DataDirOverride();
    }
    if (dir.empty()) dir = Settings::Inst().GetString("data.dir");
    if (dir.empty()) dir = UserDataHome() + "/quillmoor";
    return dir;
}
}  // namespace

std::optional<std::string> DataDirProblem() {
    const std::string dir = ResolvedDataDir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot create the data directory " + dir + ": " + ec.message();
    if (!std::filesystem::is_directory(dir, ec)) return "the data directory " + dir + " is not a directory";
    // A probe file, since permissions alone do not tell (read-only mounts, full disks, root).
    const std::string probe = dir + "/.quillmoor-write-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot write in the data directory " + dir + ": " + std::strerror(errno);
    const bool written = ::write(fd, "1", 1) == 1;
    const int writeError = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!written) return "cannot write in the data directory " + dir + ": " + std::strerror(writeError);
    return std::nullopt;
}

std::string DataDir() {
    const std::string dir = ResolvedDataDir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        // Said once per directory: every path the app builds passes through here.
        static std::string reported;
        std::lock_guard lock(DataDirMutex());
        if (reported != dir) {
            reported = dir;
            LogError("settings: cannot create the data directory " + dir + ": " + ec.message());
        }
    }
    return dir;
}

void SetDataDir(const std::string& dir) {
    std::lock_guard lock(DataDirMutex());
    DataDirOverride() = dir;
}

}  // namespace engine
