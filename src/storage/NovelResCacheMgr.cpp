#include "storage/NovelResCacheMgr.h"

#include <utility>

#include "gui/NTexture.h"

namespace {
const char* LOCAL_IMAGE = "localimage:";
}

std::string NovelResCacheMgr::BgResKey(const std::string& resPath) {
    if (resPath.find(".jpg") != std::string::npos) return LOCAL_IMAGE + resPath;
    return LOCAL_IMAGE + resPath + ".jpg";
}

std::string NovelResCacheMgr::RoleResKey(const std::string& resPath) {
    return LOCAL_IMAGE + resPath + ".png";
}

NovelResCacheMgr::Texture NovelResCacheMgr::LoadNovelBgRes(const std::string& resPath) {
    Texture texture = Load(BgResKey(resPath), bgResCache);
    CheckTexCompress(texture);
    return texture;
}

void NovelResCacheMgr::LoadNovelBgResAsync(const std::string& resPath, SuccessCallback successCb,
                                           ErrorCallback errorCb) {
    LoadAsync(
        BgResKey(resPath), bgResCache,
        [this, successCb = std::move(successCb)](Texture texture) {
            CheckTexCompress(texture);
            if (successCb) successCb(texture);
        },
        std::move(errorCb));
}

NovelResCacheMgr::Texture NovelResCacheMgr::LoadNovelRoleRes(const std::string& resPath) {
    Texture texture = Load(RoleResKey(resPath), roleResCache);
    if (texture) texture->SetWrapMode(gui::TextureWrapMode::Clamp);
    CheckTexCompress(texture);
    return texture;
}

void NovelResCacheMgr::LoadNovelRoleResAsync(const std::string& resPath, SuccessCallback successCb,
                                             ErrorCallback errorCb) {
    LoadAsync(
        RoleResKey(resPath), roleResCache,
        [this, successCb = std::move(successCb)](Texture texture) {
            CheckTexCompress(texture);
            texture->SetWrapMode(gui::TextureWrapMode::Clamp);
            if (successCb) successCb(texture);
        },
        std::move(errorCb));
}

void NovelResCacheMgr::ClearCache() {
    bgResCache = LruCache(BG_CAPACITY);
    roleResCache = LruCache(ROLE_CAPACITY);
}
