#include "ui/ResLoader.h"

#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/Settings.h"

std::shared_ptr<ResLoader> ResLoader::Allocate() {
    return std::make_shared<ResLoader>();
}

std::string ResLoader::Root() {
    return root.empty() ? engine::AssetsDir() : root;
}

std::string ResLoader::FileOf(const std::string& address) {
    const std::string scheme = RESOURCES_SCHEME;
    if (address.rfind(scheme, 0) != 0) return "";
    std::string path = address.substr(scheme.size());
    // Resources are packaged files: nothing may climb out of the assets directory.
    if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) return "";
    return Root() + "/" + path + ".json";
}

std::optional<nlohmann::json> ResLoader::LoadData(const std::string& address) {
    recycled_ = false;
    if (auto it = loaded_.find(address); it != loaded_.end()) return it->second;
    std::string file = FileOf(address);
    if (file.empty()) {
        engine::LogError("ResLoader: not a packaged resource address: " + address);
        return std::nullopt;
    }
    std::ifstream in(file);
    if (!in) {
        engine::LogError("ResLoader: no resource " + address + " (" + file + ")");
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json data = nlohmann::json::parse(text.str(), nullptr, false);
    if (data.is_discarded()) {
        engine::LogError("ResLoader: resource " + address + " is not valid JSON");
        return std::nullopt;
    }
    loaded_[address] = data;
    return data;
}

void ResLoader::Recycle() {
    loaded_.clear();
    recycled_ = true;
}
