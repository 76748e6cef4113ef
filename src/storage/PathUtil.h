#pragma once
// Where the app's files live. Every path the app keeps is built on DataPath,
// which follows the engine's data directory and always ends in "/".
#include <string>

class PathUtil {
public:
    // Packaged, read-only app files (the engine's assets directory) + "/".
    static std::string AssetPath();
    // The root of all app data ("books", "texturecache/", "account/" lie under it), ending in "/".
    static std::string DataPath();
    // Computed on each call; on this desktop build the persistent data directory + "/".
    static std::string AppPath();
    // AssetPath as a URL.
    static std::string WWWPath();
};
