#pragma once
// Lists the stored preference keys where the platform allows it. This build
// lists none: the cloud save takes the key list from the native module on a
// device, and sees no keys elsewhere.
#include <map>
#include <string>

#include "engine/Result.h"

class PreferenceLister {
public:
    using Entries = std::map<std::string, std::string>;

    PreferenceLister() = delete;

    // A new, empty map on every call.
    static Entries GetAll();
    // The desktop editor's own preference store exists only on macOS and
    // Windows; everywhere else this fails as not supported.
    static engine::Result<Entries> GetAll(const std::string& companyName, const std::string& productName);
};
