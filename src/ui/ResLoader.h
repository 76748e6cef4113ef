#pragma once
// A resource-loader handle: what one owner (the view stack, a view) loaded
// from the packaged resources, released together when the handle is recycled.
// Addresses are "resources://" + a path below the assets directory.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class ResLoader {
public:
    static constexpr const char* RESOURCES_SCHEME = "resources://";

    // A new handle.
    static std::shared_ptr<ResLoader> Allocate();

    // Reads a data resource (a view template) as JSON synchronously; the file
    // is "<assets>/<path>.json". nullopt with an error log when it is missing
    // or does not parse. Repeated loads of one address read it once.
    std::optional<nlohmann::json> LoadData(const std::string& address);

    // Releases what this handle loaded; the handle stays usable.
    void Recycle();
    bool Recycled() const { return recycled_; }
    size_t LoadedCount() const { return loaded_.size(); }

    // "<root>/<path>.json" for "resources://<path>"; empty for another scheme.
    static std::string FileOf(const std::string& address);
    // The folder resources are read from (default, or empty: the assets directory).
    static void SetRoot(const std::string& dir) { root = dir; }
    static std::string Root();

private:
    std::map<std::string, nlohmann::json> loaded_;
    bool recycled_ = false;
    static inline std::string root;
};
