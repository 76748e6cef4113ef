#include "storage/ResCacheMgrBase.h"

#include <utility>

#include "engine/Log.h"
#include "gui/NTexture.h"
#include "storage/Util.h"

ResCacheMgrBase::ResCacheMgrBase() : emptyObj(std::make_shared<int>(0)) {
    if (loaderAllocator) loader = loaderAllocator();
}

namespace {
void NoLoader(const std::string& resPath) {
    engine::LogError("ResCacheMgrBase: no resource loader was set up; cannot load " + resPath);
}
}  // namespace

ResCacheMgrBase::~ResCacheMgrBase() = default;

ResCacheMgrBase::Texture ResCacheMgrBase::Load(const std::string& resPath, LruCache& cacheList) {
    std::shared_ptr<void> value = cacheList.Get(resPath);
    if (value && value != emptyObj) return std::static_pointer_cast<gui::NTexture>(value);
    if (!loader) NoLoader(resPath);
    Texture texture = loader ? loader->LoadImage(resPath) : nullptr;
    ReleaseEvicted(cacheList.Put(resPath, texture));
    return texture;
}

void ResCacheMgrBase::LoadAsync(const std::string& resPath, LruCache& cacheList, SuccessCallback successCb,
                                ErrorCallback errorCb) {
    std::shared_ptr<void> value = cacheList.Get(resPath);
    if (value == emptyObj) {
        if (errorCb) errorCb();
        return;
    }
    if (value) {
        if (successCb) successCb(std::static_pointer_cast<gui::NTexture>(value));
        return;
    }
    if (!loader) {
        NoLoader(resPath);
        if (errorCb) errorCb();
        return;
    }
    // The lists are members of the manager, which outlives its handle's answers.
    loader->AddImageToQueue(resPath, [this, &cacheList, resPath, successCb = std::move(successCb),
                                      errorCb = std::move(errorCb)](bool success, Texture texture) {
        if (success && texture) {
            ReleaseEvicted(cacheList.Put(resPath, texture));
            if (successCb) successCb(texture);
        } else {
            ReleaseEvicted(cacheList.Put(resPath, emptyObj));
            if (errorCb) errorCb();
        }
    });
    loader->StartLoad();
}

void ResCacheMgrBase::ReleaseEvicted(const std::optional<CacheItem>& evicted) {
    if (!evicted) return;
    // The handle only lets go: a picture still on screen lives on until its widget shows the next one.
    if (loader) loader->ReleaseRes(evicted->key);
    engine::LogInfo(std::string(RELEASE_RES_LOG) + evicted->key);
}

void ResCacheMgrBase::ReleaseAllRes() {
    ClearCache();
    if (loader) loader->Recycle();
    Util::UnloadUnusedAssets();
    engine::LogInfo(std::string(RELEASE_ALL_RES_LOG) + ClassName());
}

void ResCacheMgrBase::CheckTexCompress(const Texture& texture) {
    if (!texture) return;
    const int64_t totalRam = totalRamQuery ? totalRamQuery() : -1;
    if (totalRam == -1 || totalRam > COMPRESS_MAX_TOTAL_RAM) return;
    // Cached pictures pass here again: each is compressed once.
    if (texture->Compress()) engine::LogInfo(COMPRESS_LOG);
}
