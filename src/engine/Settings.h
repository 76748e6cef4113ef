#pragma once
// Build and run settings from assets/settings.json, each overridable by an
// environment variable: QM_ + the key in upper case with dots as underscores
// ("server.url.test" -> QM_SERVER_URL_TEST).
// Keys the app reads include:
//   server.url.production / server.url.test / server.url.development
//   push.url                  the push-registration base URL
//   store.link                the app's store page: the forced-update alert and the share text
//   font.default              the default font's name ("Mulish-Medium")
//   font.file                 the TTF file registered under that name
//   font.preferred            a TTF under the assets directory used instead when present
//   debug.password            the debug panel's password
//   encrypt.key               the key of the encrypted text files
//   data.dir                  the data directory (default: XDG data home + "/quillmoor")
//   legal.url                 the base of the legal pages (terms, privacy, rights)
//   app.version               the app version reported by the desktop build
//   net.answer.max            bytes an answer held in memory may have (default 4 MiB)
//   net.answer.depth.max      nesting of arrays and objects an answer may have (default 64)
//   net.download.max          bytes a download may have when nothing announces its size (default 2 GiB)
//   zip.expanded.max          bytes one archive may expand to (default 1 GiB)
//   story.sample.folder       the packaged sample story under "resources://books/" (no story current)
//   store.simulate            the desktop's simulated store answers purchases (default on)
//   economy.wait_timeout      seconds a purchase or subscription waits for the store (default 120)
//   platform.referrer         the install referrer the desktop reports (default empty)
//   render.pictures.mib       MiB of decoded pictures the renderer keeps (default 96)
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Singleton.h"

namespace engine {

class Settings : public Singleton<Settings> {
public:
    // Reads settings.json from the assets directory (AssetsDir()). A missing
    // or unreadable file logs an error and leaves the built-in defaults.
    void Load();
    void LoadFile(const std::string& path);
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    int64_t GetInt(const std::string& key, int64_t fallback = 0) const;
    bool GetBool(const std::string& key, bool fallback = false) const;
    // Sets a value for this process (tests, command-line flags); wins over the environment.
    void Set(const std::string& key, const std::string& value);

private:
    friend class Singleton<Settings>;
    Settings();
    std::optional<std::string> Lookup(const std::string& key) const;
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// The assets directory: $QM_ASSETS_DIR, else "assets" next to the executable's
// source tree as configured at build time.
std::string AssetsDir();
// The data directory: setting data.dir, created on first use.
std::string DataDir();
// Makes sure the data directory exists and takes a file; otherwise why not,
// naming the directory (the executable stops on it).
std::optional<std::string> DataDirProblem();
// Overrides the data directory (--data-dir, tests).
void SetDataDir(const std::string& dir);

}  // namespace engine
