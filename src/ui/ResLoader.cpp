#include "ui/ResLoader.h"

#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/Settings.h"
#include "gui/GLoader.h"
#include "gui/NTexture.h"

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

std::shared_ptr<gui::NTexture> ResLoader::LoadImage(const std::string& address) {
    recycled_ = false;
    if (auto it = images_.find(address); it != images_.end()) return it->second;
    if (address.rfind(LOCAL_IMAGE_SCHEME, 0) != 0) {
        engine::LogError("ResLoader: not a local picture address: " + address);
        return nullptr;
    }
    const std::string file = gui::GLoader::ResolvePath(address);
    if (file.empty()) {
        engine::LogWarning("ResLoader: no picture " + address);
        return nullptr;
    }
    std::shared_ptr<gui::NTexture> texture = gui::NTexture::FromFile(file);
    if (texture) images_[address] = texture;
    return texture;
}

void ResLoader::AddImageToQueue(const std::string& address, ImageCallback done) {
    queue_.push_back({address, std::move(done)});
}

void ResLoader::StartLoad() {
    if (queue_.empty()) return;
    std::deque<QueuedImage> started;
    started.swap(queue_);
    engine::MainQueue::Post([weak = weak_from_this(), started = std::move(started)]() mutable {
        for (auto& job : started) {
            std::shared_ptr<ResLoader> self = weak.lock();
            if (!self) return;
            std::shared_ptr<gui::NTexture> texture = self->LoadImage(job.address);
            if (job.done) job.done(texture != nullptr, texture);
        }
    });
}

void ResLoader::ReleaseRes(const std::string& address) {
    images_.erase(address);
}

void ResLoader::Recycle() {
    loaded_.clear();
    images_.clear();
    recycled_ = true;
}
