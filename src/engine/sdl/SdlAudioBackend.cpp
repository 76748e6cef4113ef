#include "engine/sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/Log.h"

namespace engine {

namespace {
constexpr int SAMPLE_RATE = 44100;
constexpr int CHUNK_SIZE = 2048;
// Sounds of one chat overlap rarely more than a few at a time.
constexpr int SOUND_CHANNELS = 16;

// Audio drivers (ALSA above all) print their probing straight to stderr; with
// no sound card that is a screenful of raw lines for what one warning says.
// While the device is opened, stderr goes nowhere.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) {
            if (saved_ >= 0) ::close(saved_);
            saved_ = -1;
        }
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

Mix_Music* AsMusic(void* p) {
    return static_cast<Mix_Music*>(p);
}
Mix_Chunk* AsChunk(void* p) {
    return static_cast<Mix_Chunk*>(p);
}
}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open() {
    std::string failure;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = std::string("audio: no audio device, playing nothing: ") + SDL_GetError();
        } else {
            // Ogg and mp3 support is optional: stories may carry wav only.
            Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
            if (Mix_OpenAudio(SAMPLE_RATE, MIX_DEFAULT_FORMAT, 2, CHUNK_SIZE) != 0) {
                failure = std::string("audio: cannot open the mixer, playing nothing: ") + Mix_GetError();
                Mix_Quit();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    if (!failure.empty()) {
        LogWarning(failure);
        return nullptr;
    }
    Mix_AllocateChannels(SOUND_CHANNELS);
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_HaltChannel(-1);
    FreeMusic();
    for (auto& [file, chunk] : chunks_) Mix_FreeChunk(AsChunk(chunk));
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::FreeMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(AsMusic(music_));
    music_ = nullptr;
}

void SdlAudioBackend::PlayMusic(const std::string& file, bool loop) {
    FreeMusic();
    Mix_Music* music = Mix_LoadMUS(file.c_str());
    if (!music) {
        LogWarning("audio: cannot play music " + file + ": " + Mix_GetError());
        return;
    }
    music_ = music;
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        LogWarning("audio: cannot play music " + file + ": " + Mix_GetError());
        return;
    }
    if (paused_) Mix_PauseMusic();
}

void SdlAudioBackend::StopMusic() {
    FreeMusic();
}

void SdlAudioBackend::PlaySound(const std::string& file) {
    auto it = chunks_.find(file);
    if (it == chunks_.end()) {
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (!chunk) {
            LogWarning("audio: cannot play sound " + file + ": " + Mix_GetError());
            return;
        }
        it = chunks_.emplace(file, chunk).first;
    }
    const int channel = Mix_PlayChannel(-1, AsChunk(it->second), 0);
    if (channel < 0) {
        // Every channel busy: this sound is dropped rather than cutting another.
        LogWarning("audio: no free channel for sound " + file);
        return;
    }
    if (paused_) Mix_Pause(channel);
}

void SdlAudioBackend::StopAllSounds() {
    Mix_HaltChannel(-1);
}

void SdlAudioBackend::Pause() {
    paused_ = true;
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void SdlAudioBackend::Resume() {
    paused_ = false;
    Mix_Resume(-1);
    Mix_ResumeMusic();
}

}  // namespace engine
