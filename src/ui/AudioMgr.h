#pragma once
// The current story's background music and sound effects, played by the ids
// that chapter scripts name through the story's two audio configuration files:
//   <story resource dir>config/bgm_config.json    music id -> file in audio/bgm/
//   <story resource dir>config/sound_config.json  sound id -> file in audio/sound/
// A missing file is an empty configuration; ids it does not list are silent,
// and so are files whose names would leave their folder.
//
// Model: currentBgmId is the music that plays, or would play while the music
// switch is off; it is kept when the switch goes off, so switching on again
// starts it from its beginning. An id the configuration does not list stops the
// music but keeps the remembered id; the next listed id then plays, the
// remembered one included (asking again for the music that already plays
// changes nothing). Sounds obey the sound switch when they start.
//
// Creating the manager registers its switch listeners for the process's life.
// Main thread only.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/CallSlot.h"
#include "engine/Singleton.h"

class AudioMgr : public engine::Singleton<AudioMgr> {
public:
    static constexpr const char* BGM_CONFIG_FILE = "config/bgm_config.json";
    static constexpr const char* SOUND_CONFIG_FILE = "config/sound_config.json";
    static constexpr const char* BGM_DIR = "audio/bgm/";
    static constexpr const char* SOUND_DIR = "audio/sound/";

    ~AudioMgr();

    // Reads both configurations of a story from its resource directory resDir
    // ("/" added when missing); each story manager passes its own story's.
    void InitAudioConfig(const std::string& resDir);
    // Forgets both configurations and the remembered music.
    void ResetAudioConfig();

    void PlayBgm(const std::string& bgmId);
    void PlaySound(const std::string& soundId);
    void StopAllBgm();
    void StopAllSound();
    void StopAllVoice();
    // Plays the remembered music again, from its beginning.
    void ResumeBgm();

    std::optional<nlohmann::json> bgmConfig;
    std::optional<nlohmann::json> soundConfig;
    std::optional<std::string> currentBgmId;

    // The directory the configurations were read from (ends in "/"), empty before.
    const std::string& ResDir() const { return resDir; }

private:
    friend class engine::Singleton<AudioMgr>;
    AudioMgr();

    void InitBgmConfig();
    void InitSoundConfig();
    void OnMusicSwitchChange();
    void OnSoundSwitchChange();
    void StopMusicOutput();
    // The file a configuration gives an id, or empty when it lists none.
    static std::string FileFor(const std::optional<nlohmann::json>& config, const std::string& id);
    nlohmann::json ReadConfig(const std::string& relative) const;

    std::string resDir;
    // Whether the music output plays currentBgmId right now.
    bool bgmPlaying = false;
};
