#include "storage/NovelRoleIconResCacheMgr.h"

#include <utility>

#include "gui/NTexture.h"

std::string NovelRoleIconResCacheMgr::RoleIconResKey(const std::string& resPath) {
    return "localimage:" + resPath + ".png";
}

NovelRoleIconResCacheMgr::Texture NovelRoleIconResCacheMgr::LoadNovelRoleRes(const std::string& resPath) {
    Texture texture = Load(RoleIconResKey(resPath), roleResCache);
    if (texture) texture->SetWrapMode(gui::TextureWrapMode::Clamp);
    CheckTexCompress(texture);
    return texture;
}

void NovelRoleIconResCacheMgr::LoadNovelRoleResAsync(const std::string& resPath, SuccessCallback successCb,
                                                     ErrorCallback errorCb) {
    LoadAsync(
        RoleIconResKey(resPath), roleResCache,
        [this, successCb = std::move(successCb)](Texture texture) {
            CheckTexCompress(texture);
            texture->SetWrapMode(gui::TextureWrapMode::Clamp);
            if (successCb) successCb(texture);
        },
        std::move(errorCb));
}

void NovelRoleIconResCacheMgr::ClearCache() {
    roleResCache = LruCache(ROLE_ICON_CAPACITY);
}
