#include "story/StoryFiles.h"

#include "storage/FileUtil.h"
#include "storage/PathUtil.h"

std::string StoryFiles::LocalPath(const std::string& path) {
    const std::string scheme = RESOURCES_SCHEME;
    if (path.rfind(scheme, 0) == 0) return PathUtil::AssetPath() + path.substr(scheme.size());
    return path;
}

bool StoryFiles::Exists(const std::string& path) {
    return FileUtil::HasFile(LocalPath(path));
}

std::string StoryFiles::Read(const std::string& path) {
    const std::string local = LocalPath(path);
    return FileUtil::HasFile(local) ? FileUtil::ReadFile(local) : std::string();
}

bool StoryFiles::IsSafePathPart(const std::string& part) {
    return part.find('/') == std::string::npos && part.find('\\') == std::string::npos &&
           part.find("..") == std::string::npos;
}
