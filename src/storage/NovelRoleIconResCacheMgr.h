#pragma once
// Character icons of the reader's message and phone dialogs: the 1000 most
// recent, clamped at their edges. Created on first use, alive for the process.
#include <string>

#include "engine/Singleton.h"
#include "storage/LruCache.h"
#include "storage/ResCacheMgrBase.h"

class NovelRoleIconResCacheMgr : public ResCacheMgrBase, public engine::Singleton<NovelRoleIconResCacheMgr> {
public:
    static constexpr int ROLE_ICON_CAPACITY = 1000;

    static NovelRoleIconResCacheMgr& Ins() { return Inst(); }

    Texture LoadNovelRoleRes(const std::string& resPath);
    void LoadNovelRoleResAsync(const std::string& resPath, SuccessCallback successCb,
                               ErrorCallback errorCb = nullptr);
    // A new empty list; what the old one held stays with the handle.
    void ClearCache() override;

    // "localimage:" + path + ".png".
    static std::string RoleIconResKey(const std::string& resPath);

    const LruCache& RoleResCache() const { return roleResCache; }

protected:
    std::string ClassName() const override { return "NovelRoleIconResCacheMgr"; }

private:
    friend class engine::Singleton<NovelRoleIconResCacheMgr>;
    NovelRoleIconResCacheMgr() = default;

    LruCache roleResCache{ROLE_ICON_CAPACITY};
};
