#include "engine/Audio.h"

#include "engine/Settings.h"

namespace engine {

namespace {
constexpr const char* RESOURCES_SCHEME = "resources://";
}

Audio::~Audio() {
    if (backend_) {
        backend_->StopAllSounds();
        backend_->StopMusic();
    }
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_) {
        backend_->StopAllSounds();
        backend_->StopMusic();
    }
    backend_ = std::move(backend);
    if (!backend_) return;
    if (paused_) backend_->Pause();
    // The music that plays on the old output goes on on the new one.
    if (!music_.empty()) backend_->PlayMusic(music_, loop_);
}

void Audio::PlayMusic(const std::string& address, bool loop) {
    const std::string file = FileOf(address);
    if (file.empty()) {
        StopMusic();
        return;
    }
    music_ = file;
    loop_ = loop;
    ++musicStarts_;
    if (backend_) backend_->PlayMusic(file, loop);
}

void Audio::StopMusic() {
    music_.clear();
    loop_ = false;
    if (backend_) backend_->StopMusic();
}

void Audio::PlaySound(const std::string& address) {
    const std::string file = FileOf(address);
    if (file.empty()) return;
    sounds_.push_back(file);
    if (backend_) backend_->PlaySound(file);
}

void Audio::StopAllSounds() {
    ++soundStops_;
    if (backend_) backend_->StopAllSounds();
}

void Audio::PauseAll() {
    if (paused_) return;
    paused_ = true;
    if (backend_) backend_->Pause();
}

void Audio::ResumeAll() {
    if (!paused_) return;
    paused_ = false;
    if (backend_) backend_->Resume();
}

void Audio::ClearHistory() {
    musicStarts_ = 0;
    sounds_.clear();
    soundStops_ = 0;
}

std::string Audio::FileOf(const std::string& address) {
    std::string rest = address;
    if (rest.rfind(LOCAL_AUDIO_SCHEME, 0) == 0) rest = rest.substr(std::string(LOCAL_AUDIO_SCHEME).size());
    if (rest.rfind(RESOURCES_SCHEME, 0) == 0) {
        rest = rest.substr(std::string(RESOURCES_SCHEME).size());
        if (rest.empty()) return {};
        return AssetsDir() + "/" + rest;
    }
    return rest;
}

}  // namespace engine
