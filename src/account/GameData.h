#pragma once
// The signed-in state: the upload version, the service token (memory only),
// the sign-in channel and the provider account (none when signed out).
#include <cstdint>
#include <optional>
#include <string>

#include "account/AccountData.h"
#include "engine/Singleton.h"

class GameData : public engine::Singleton<GameData> {
public:
    int64_t uploadVersion = 1;
    std::string token;
    std::string channel;
    std::optional<AccountData> accountData;

private:
    friend class engine::Singleton<GameData>;
    GameData() = default;
};
