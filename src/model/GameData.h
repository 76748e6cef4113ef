#pragma once
// The signed-in state: the upload version (also kept under "uploadVersion"),
// the service token (memory only), the sign-in channel and the provider
// account (none when signed out).
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Singleton.h"
#include "model/AccountData.h"

class GameData : public engine::Singleton<GameData> {
public:
    int64_t uploadVersion = 1;
    std::string token;  // never logged, never stored
    std::string channel;
    std::optional<AccountData> accountData;

    // Sets the version and stores it.
    void SetUploadVersion(int64_t version);

private:
    friend class engine::Singleton<GameData>;
    // Reads the stored version; 0 or below (or none) becomes 1, stored at once.
    GameData();
};
