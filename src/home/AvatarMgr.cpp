#include "home/AvatarMgr.h"

#include <nlohmann/json.hpp>

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "model/AccountEvents.h"
#include "model/AvatarEvents.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

bool AvatarMgr::IsAvatarId(const std::string& id) {
    for (const std::string prefix : {FEMALE, MALE}) {
        if (id.size() <= prefix.size() || id.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string number = id.substr(prefix.size());
        if (number.size() > 2 || number[0] == '0') return false;
        int n = 0;
        for (char c : number) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        return n >= 1 && n <= AVATARS_PER_KIND;
    }
    return false;
}

void AvatarMgr::InitData() {
    std::string stored = LocalStorage::GetString(LocalStorageKeys::USER_AVATAR, "");
    // A value no picture exists for (another build's, or a broken restore) shows
    // the account's picture instead of an empty frame.
    if (!stored.empty() && !IsAvatarId(stored)) {
        engine::LogWarning("AvatarMgr: the stored avatar \"" + stored +
                           "\" is no built-in one, none is shown");
        stored.clear();
    }
    curAvatar = userAvatar = stored;
}

void AvatarMgr::OnGameDataChangeEvent(const GameDataChangeEvent&) {
    InitData();
}

void AvatarMgr::SaveUserAvatar() {
    if (curAvatar == userAvatar) return;
    userAvatar = curAvatar;
    LocalStorage::SetString(LocalStorageKeys::USER_AVATAR, userAvatar);
    auto& bus = engine::EventBus::Inst();
    bus.Send(UserAvatarUpdateEvent{});
    bus.Send(UploadGameDataEvent{});
    SensorsService::Track("change_avatar", nlohmann::ordered_json{{"avatar", userAvatar}});
}

void AvatarMgr::ClearUserAvatar() {
    curAvatar.clear();
    userAvatar.clear();
    LocalStorage::Remove(LocalStorageKeys::USER_AVATAR);
    auto& bus = engine::EventBus::Inst();
    bus.Send(UserAvatarUpdateEvent{});
    bus.Send(UploadGameDataEvent{});
}
