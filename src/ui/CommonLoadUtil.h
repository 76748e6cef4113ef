#pragma once
// Pictures the service names by URL (covers, banners, backgrounds, avatars),
// shown in a loader widget and scaled to cover a box. Each picture is fetched
// once into "texturecache/" + md5(url) under the data directory and read from
// there afterwards. At most three downloads run at once; the others wait in
// one queue, priority requests at its head, and each finished download starts
// one waiting job. A request makes up to three attempts; a cached file that
// does not load as a picture is deleted and counts as a failed attempt.
//
// Requests of a URL already queued or running wait for that download, so a
// URL is fetched once at a time and no two transfers share a "<file>.part".
// A download is written to "<file>.part" and renamed into place only when it
// succeeded, so an interrupted or failed transfer never counts as cached.
// Widgets are watched through their shared ownership (every toolkit object has
// one): a widget disposed or gone before its picture arrives is left alone.
// Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "gui/GuiTypes.h"

namespace gui {
class GLoader;
class NTexture;
}  // namespace gui
class ResLoader;

class CommonLoadUtil {
public:
    CommonLoadUtil() = delete;
    using Callback = std::function<void()>;

    static constexpr int MAX_DOWNLOAD_AGAIN_CNT = 3;
    static constexpr int MAX_DOWNLOAD_MEANTIME_CNT = 3;
    static constexpr const char* TEXTURE_CACHE_DIR = "texturecache/";
    static constexpr const char* PART_SUFFIX = ".part";

    // Shows the picture of url in icon, covering size; downloads it first when it is not
    // cached. finishCb runs after it is shown; nothing runs when every attempt failed.
    // Only the icon's latest request (this or SetTextureIfExist) is shown: a picture
    // arriving for an earlier one is dropped without its callback. An empty url shows
    // nothing and only drops what the icon waited for; a null icon does nothing.
    static void LoadAndCacheTexture(const std::string& url, gui::GLoader* icon, gui::Vec2 size,
                                    const std::shared_ptr<ResLoader>& resLoader, Callback finishCb = nullptr,
                                    bool isPriority = false);
    // Shows the picture at once if its cache file exists; no download, no callback.
    static void SetTextureIfExist(const std::string& url, gui::GLoader* icon, gui::Vec2 size,
                                  const std::shared_ptr<ResLoader>& resLoader);
    // finishCb at once when iconPath exists; else a queued download of url into iconPath
    // that ends in finishCb (success) or failCb (any other end).
    static void LoadTexture(const std::string& url, const std::string& iconPath, Callback finishCb,
                            Callback failCb, bool isPriority);
    // The widget takes the texture's size and is scaled by 1 / min(w / W, h / H), so the
    // picture keeps its proportions and covers the box.
    static void SetTexture(gui::GLoader* icon, gui::Vec2 size, const std::shared_ptr<gui::NTexture>& texture);

    // The data directory + "texturecache/".
    static std::string GetTexturecacheDir();
    // The cache file of a URL.
    static std::string CacheFileOf(const std::string& url);

    // Jobs requested and not finished (running and waiting), and those running.
    static size_t DownloadActionCount();
    static size_t DownloadingActionCount();
};
