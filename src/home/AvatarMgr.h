#pragma once
// The built-in avatar the user shows instead of the account's picture: one of
// "female1".."female12", "male1".."male12", saved under "UserAvatar" (a user
// key, so it travels with the cloud save), and the pending choice of the
// picker, which becomes the saved one when the picker closes. An empty saved
// avatar means the account's own picture. Main thread only.
#include <string>

#include "engine/Singleton.h"
#include "model/BaseMgr.h"

class AvatarMgr : public engine::Singleton<AvatarMgr>, public BaseMgr {
public:
    static constexpr int AVATARS_PER_KIND = 12;
    static constexpr const char* FEMALE = "female";
    static constexpr const char* MALE = "male";

    // Pending choice and saved avatar; empty for none.
    std::string curAvatar;
    std::string userAvatar;

    const std::string& GetUserAvatar() const { return userAvatar; }
    void SetUserAvatar(const std::string& id) { curAvatar = id; }
    // Makes the pending choice the saved one; nothing when they are equal.
    void SaveUserAvatar();
    // Back to the account's own picture.
    void ClearUserAvatar();

    // "female" or "male" followed by 1..12 in plain decimal.
    static bool IsAvatarId(const std::string& id);

protected:
    void InitData() override;
    void OnGameDataChangeEvent(const GameDataChangeEvent& info) override;

private:
    friend class engine::Singleton<AvatarMgr>;
    AvatarMgr() = default;
};
