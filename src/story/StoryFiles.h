#pragma once
// Reading a story's own files. A story's resource directory is either an
// installed directory under "books" or, with no story current, the packaged
// sample story under "resources://", which lies below the assets folder.
#include <string>

class StoryFiles {
public:
    StoryFiles() = delete;

    static constexpr const char* RESOURCES_SCHEME = "resources://";

    // The file path behind a story path.
    static std::string LocalPath(const std::string& path);
    static bool Exists(const std::string& path);
    // The whole text; empty when the file is missing.
    static std::string Read(const std::string& path);
    // A name from a script, a configuration or a stored choice that is put into
    // a path must stay inside its folder: no "/", "\" or "..".
    static bool IsSafePathPart(const std::string& part);
};
