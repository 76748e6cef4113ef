#pragma once
// Loads pictures through a least-recently-used list on a resource-loader
// handle of its own: the entry that falls off a list has its picture released
// by the handle at once. An address whose asynchronous load failed is marked,
// and later asynchronous requests for it fail at once until the list forgets it.
//
// The handle and the device's total memory come from slots the app fills at
// start-up (the loader and the native bridge live in later layers). Without a
// loader every load fails; without a memory query nothing is compressed.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "storage/ImageResLoader.h"
#include "storage/LruCache.h"

namespace gui {
class NTexture;
}

class ResCacheMgrBase {
public:
    using Texture = std::shared_ptr<gui::NTexture>;
    using SuccessCallback = std::function<void(Texture texture)>;
    using ErrorCallback = std::function<void()>;
    using LoaderAllocator = std::function<std::shared_ptr<ImageResLoader>()>;
    using TotalRamQuery = std::function<int64_t()>;

    // Devices with at most this much memory (bytes) keep compressed pictures.
    static constexpr int64_t COMPRESS_MAX_TOTAL_RAM = 2'147'483'648;
    static constexpr const char* RELEASE_RES_LOG = "release res: ";
    static constexpr const char* RELEASE_ALL_RES_LOG = "release all res: ";
    static constexpr const char* COMPRESS_LOG = "压缩贴图";

    ResCacheMgrBase();
    virtual ~ResCacheMgrBase();
    ResCacheMgrBase(const ResCacheMgrBase&) = delete;
    ResCacheMgrBase& operator=(const ResCacheMgrBase&) = delete;

    // The cached picture, else a synchronous load whose result is put under resPath
    // (a failure puts null, so the next request tries again). nullptr when it did not load.
    Texture Load(const std::string& resPath, LruCache& cacheList);
    // A marked address fails at once; a cached picture succeeds at once; else the
    // address is queued on the handle and the answer comes on a later frame.
    void LoadAsync(const std::string& resPath, LruCache& cacheList, SuccessCallback successCb,
                   ErrorCallback errorCb = nullptr);

    // Forgets the entries of the lists; releases nothing itself.
    virtual void ClearCache() {}
    // Forgets the entries, releases everything the handle holds and unloads unused resources.
    void ReleaseAllRes();
    // Compresses the picture in place on devices with little memory (never on the desktop,
    // whose bridge reports -1).
    virtual void CheckTexCompress(const Texture& texture);

    ImageResLoader* Loader() const { return loader.get(); }

    static void SetLoaderAllocator(LoaderAllocator allocate) { loaderAllocator = std::move(allocate); }
    static void SetTotalRamQuery(TotalRamQuery query) { totalRamQuery = std::move(query); }

protected:
    // The cache manager's class name for the log.
    virtual std::string ClassName() const = 0;

    std::shared_ptr<ImageResLoader> loader;

private:
    void ReleaseEvicted(const std::optional<CacheItem>& evicted);

    // Stored as an entry's value, it marks an address whose asynchronous load failed.
    std::shared_ptr<void> emptyObj;

    static inline LoaderAllocator loaderAllocator;
    static inline TotalRamQuery totalRamQuery;
};
