#include "storage/PathUtil.h"

#include "engine/Settings.h"

namespace {

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

}  // namespace

std::string PathUtil::AssetPath() {
    return WithSlash(engine::AssetsDir());
}

// Read through the engine on every call rather than cached: the engine fixes the
// directory once per run, and tests point it at a fresh temporary directory.
std::string PathUtil::DataPath() {
    return AppPath();
}

std::string PathUtil::AppPath() {
    return WithSlash(engine::DataDir());
}

std::string PathUtil::WWWPath() {
    return "file:///" + AssetPath();
}
