#include "ui/AudioMgr.h"

#include "engine/Audio.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "model/AppEvents.h"
#include "storage/FileUtil.h"
#include "storage/PathUtil.h"
#include "ui/VoiceSettiingUtil.h"

namespace {

constexpr const char* RESOURCES_SCHEME = "resources://";

std::string WithSlash(const std::string& dir) {
    if (dir.empty() || dir.back() == '/') return dir;
    return dir + "/";
}

// Packaged resources are read below the assets directory.
std::string LocalPath(const std::string& path) {
    const std::string scheme = RESOURCES_SCHEME;
    if (path.rfind(scheme, 0) == 0) return PathUtil::AssetPath() + path.substr(scheme.size());
    return path;
}

// A file name from a story's configuration must stay inside its audio folder.
bool StaysInFolder(const std::string& file) {
    return file.find('/') == std::string::npos && file.find('\\') == std::string::npos &&
           file.find("..") == std::string::npos;
}

}  // namespace

AudioMgr::AudioMgr() {
    auto& bus = engine::EventBus::Inst();
    bus.Register<MusicSwitchChangeEvent>(this,
                                         [this](const MusicSwitchChangeEvent&) { OnMusicSwitchChange(); });
    bus.Register<SoundSwitchChangeEvent>(this,
                                         [this](const SoundSwitchChangeEvent&) { OnSoundSwitchChange(); });
}

AudioMgr::~AudioMgr() {
    // Only a test reset destroys the manager; the bus may be gone already.
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().UnregisterAll(this);
}

void AudioMgr::InitAudioConfig(const std::string& dir) {
    resDir = WithSlash(dir);
    InitBgmConfig();
    InitSoundConfig();
}

void AudioMgr::ResetAudioConfig() {
    bgmConfig.reset();
    soundConfig.reset();
    currentBgmId.reset();
}

nlohmann::json AudioMgr::ReadConfig(const std::string& relative) const {
    if (resDir.empty()) return nlohmann::json::object();
    const std::string path = LocalPath(resDir + relative);
    const std::string text = FileUtil::HasFile(path) ? FileUtil::ReadFile(path) : std::string();
    if (text.empty()) return nlohmann::json::object();
    nlohmann::json config = nlohmann::json::parse(text, nullptr, false);
    if (config.is_discarded() || !config.is_object()) {
        // A story package with a broken file plays without that audio rather than failing.
        engine::LogError("AudioMgr: " + path + " is no JSON object; its audio stays silent");
        return nlohmann::json::object();
    }
    return config;
}

void AudioMgr::InitBgmConfig() {
    bgmConfig = ReadConfig(BGM_CONFIG_FILE);
}

void AudioMgr::InitSoundConfig() {
    soundConfig = ReadConfig(SOUND_CONFIG_FILE);
}

std::string AudioMgr::FileFor(const std::optional<nlohmann::json>& config, const std::string& id) {
    if (!config || !config->is_object()) return {};
    auto it = config->find(id);
    if (it == config->end() || !it->is_string()) return {};
    const std::string& file = it->get_ref<const std::string&>();
    if (!StaysInFolder(file)) {
        engine::LogWarning("AudioMgr: the file \"" + file + "\" of id " + id +
                           " would leave its folder; it stays silent");
        return {};
    }
    return file;
}

void AudioMgr::StopMusicOutput() {
    bgmPlaying = false;
    engine::Audio::Inst().StopMusic();
}

void AudioMgr::PlayBgm(const std::string& bgmId) {
    if (bgmId.empty() || !bgmConfig) {
        currentBgmId.reset();
        StopMusicOutput();
        return;
    }
    const bool musicOn = VoiceSettiingUtil::Inst().GetMusicSwitch();
    // The same music again keeps playing (or stays silent while switched off);
    // after an unlisted id silenced it, it starts again.
    if (currentBgmId == bgmId && (bgmPlaying || !musicOn)) return;
    const std::string file = FileFor(bgmConfig, bgmId);
    StopMusicOutput();
    if (file.empty()) return;
    currentBgmId = bgmId;
    if (!musicOn) return;
    engine::Audio::Inst().PlayMusic(engine::Audio::LOCAL_AUDIO_SCHEME + resDir + BGM_DIR + file, true);
    bgmPlaying = true;
}

void AudioMgr::PlaySound(const std::string& soundId) {
    if (!VoiceSettiingUtil::Inst().GetSoundSwitch() || soundId.empty() || !soundConfig) return;
    const std::string file = FileFor(soundConfig, soundId);
    if (file.empty()) return;
    engine::Audio::Inst().PlaySound(engine::Audio::LOCAL_AUDIO_SCHEME + resDir + SOUND_DIR + file);
}

void AudioMgr::StopAllBgm() {
    StopMusicOutput();
}

void AudioMgr::StopAllSound() {
    engine::Audio::Inst().StopAllSounds();
}

void AudioMgr::StopAllVoice() {
    StopAllBgm();
    StopAllSound();
}

void AudioMgr::ResumeBgm() {
    const std::string id = currentBgmId.value_or("");
    currentBgmId.reset();
    PlayBgm(id);
}

void AudioMgr::OnMusicSwitchChange() {
    if (VoiceSettiingUtil::Inst().GetMusicSwitch()) {
        engine::LogInfo("AudioMgr ResumeBgm");
        ResumeBgm();
    } else {
        engine::LogInfo("AudioMgr StopAllBgm");
        StopAllBgm();
    }
}

void AudioMgr::OnSoundSwitchChange() {
    if (VoiceSettiingUtil::Inst().GetSoundSwitch()) return;
    engine::LogInfo("AudioMgr StopAllSound");
    StopAllSound();
}
