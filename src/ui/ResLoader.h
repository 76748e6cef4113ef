#pragma once
// A resource-loader handle: what one owner (the view stack, a view, an image
// cache) loaded, released together when the handle is recycled. Data
// addresses are "resources://" + a path below the assets directory; picture
// addresses are "localimage:" + a file path (absolute, or below the data
// directory). Pictures are shared: releasing one drops this handle's hold, and
// a widget still showing it keeps it alive. Main thread only.
#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "storage/ImageResLoader.h"

class ResLoader : public ImageResLoader, public std::enable_shared_from_this<ResLoader> {
public:
    static constexpr const char* LOCAL_IMAGE_SCHEME = "localimage:";

    static constexpr const char* RESOURCES_SCHEME = "resources://";

    // A new handle.
    static std::shared_ptr<ResLoader> Allocate();

    // Reads a data resource (a view template) as JSON synchronously; the file
    // is "<assets>/<path>.json". nullopt with an error log when it is missing
    // or does not parse. Repeated loads of one address read it once.
    std::optional<nlohmann::json> LoadData(const std::string& address);

    // A "localimage:" picture, synchronously; repeated loads of one address give the
    // held picture. nullptr (with a warning) when it is missing or no PNG or JPEG.
    std::shared_ptr<gui::NTexture> LoadImage(const std::string& address) override;
    // Queued pictures load on a later main-thread pass, in queue order; a handle
    // destroyed meanwhile answers nothing.
    void AddImageToQueue(const std::string& address, ImageCallback done) override;
    void StartLoad() override;
    void ReleaseRes(const std::string& address) override;

    // Releases what this handle loaded; the handle stays usable.
    void Recycle() override;
    bool Recycled() const { return recycled_; }
    size_t LoadedCount() const { return loaded_.size(); }
    size_t ImageCount() const { return images_.size(); }
    bool HoldsImage(const std::string& address) const { return images_.count(address) != 0; }
    size_t QueuedCount() const { return queue_.size(); }

    // "<root>/<path>.json" for "resources://<path>"; empty for another scheme.
    static std::string FileOf(const std::string& address);
    // The folder resources are read from (default, or empty: the assets directory).
    static void SetRoot(const std::string& dir) { root = dir; }
    static std::string Root();

private:
    struct QueuedImage {
        std::string address;
        ImageCallback done;
    };

    std::map<std::string, nlohmann::json> loaded_;
    std::map<std::string, std::shared_ptr<gui::NTexture>> images_;
    std::deque<QueuedImage> queue_;
    bool recycled_ = false;
    static inline std::string root;
};
