#pragma once
// The pictures the interactive reader draws from the installed story: one
// background at a time and the 16 most recent character images. Character
// images are clamped at their edges. Created on first use, alive for the process.
#include <string>

#include "engine/Singleton.h"
#include "storage/LruCache.h"
#include "storage/ResCacheMgrBase.h"

class NovelResCacheMgr : public ResCacheMgrBase, public engine::Singleton<NovelResCacheMgr> {
public:
    static constexpr int BG_CAPACITY = 1;
    static constexpr int ROLE_CAPACITY = 16;

    static NovelResCacheMgr& Ins() { return Inst(); }

    Texture LoadNovelBgRes(const std::string& resPath);
    void LoadNovelBgResAsync(const std::string& resPath, SuccessCallback successCb,
                             ErrorCallback errorCb = nullptr);
    Texture LoadNovelRoleRes(const std::string& resPath);
    void LoadNovelRoleResAsync(const std::string& resPath, SuccessCallback successCb,
                               ErrorCallback errorCb = nullptr);
    // New empty lists; what the old ones held stays with the handle.
    void ClearCache() override;

    // "localimage:" + path, with ".jpg" appended unless the path holds ".jpg" anywhere.
    static std::string BgResKey(const std::string& resPath);
    // "localimage:" + path + ".png".
    static std::string RoleResKey(const std::string& resPath);

    const LruCache& BgResCache() const { return bgResCache; }
    const LruCache& RoleResCache() const { return roleResCache; }

protected:
    std::string ClassName() const override { return "NovelResCacheMgr"; }

private:
    friend class engine::Singleton<NovelResCacheMgr>;
    NovelResCacheMgr() = default;

    LruCache bgResCache{BG_CAPACITY};
    LruCache roleResCache{ROLE_CAPACITY};
};
