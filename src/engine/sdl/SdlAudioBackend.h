#pragma once
// The audio output of the desktop build on SDL_mixer: one music stream and a
// pool of sound channels. Sounds are decoded once per file and kept until the
// backend goes; music is decoded when it starts. A file that cannot be played
// logs a warning and stays silent.
#include <map>
#include <memory>
#include <string>

#include "engine/Audio.h"

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    // nullptr (with a warning) when no audio device can be opened.
    static std::unique_ptr<SdlAudioBackend> Open();
    ~SdlAudioBackend() override;

    void PlayMusic(const std::string& file, bool loop) override;
    void StopMusic() override;
    void PlaySound(const std::string& file) override;
    void StopAllSounds() override;
    void Pause() override;
    void Resume() override;

private:
    SdlAudioBackend() = default;
    void FreeMusic();

    void* music_ = nullptr;                // Mix_Music*
    std::map<std::string, void*> chunks_;  // Mix_Chunk* by file
    bool paused_ = false;
};

}  // namespace engine
