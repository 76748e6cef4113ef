#pragma once
// Protected storage for secrets, one entry per name, kept apart from every
// other file: a private directory (0700) under the data directory whose files
// (0600) hold the secrets sealed with a per-installation key.
#include <optional>
#include <string>

namespace engine {

class ProtectedStorage {
public:
    static bool Put(const std::string& name, const std::string& secret);
    static std::optional<std::string> Get(const std::string& name);
    static bool Remove(const std::string& name);
};

}  // namespace engine
