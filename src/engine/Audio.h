#pragma once
// Music and sound playback by address: "localaudio:" + a file path, a packaged
// "resources://" path, or a plain file path.
//
// Model: at most one music track plays (looping or once); starting one stops
// the one before and plays the new one from its beginning. Sounds overlap and
// each plays to its end. Pausing holds music and sounds until resumed; what is
// started while paused waits for the resume.
//
// The output is a backend behind a narrow interface: none is installed by
// default, which is the silent output tests and headless runs use; the
// executable installs the SDL mixer one. Whatever the backend, the facade keeps
// what was asked of it, so tests can see what would be heard.
//
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/Singleton.h"

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Files are plain paths; a file that cannot be played is the backend's to log.
    virtual void PlayMusic(const std::string& file, bool loop) = 0;
    virtual void StopMusic() = 0;
    virtual void PlaySound(const std::string& file) = 0;
    virtual void StopAllSounds() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
};

class Audio : public Singleton<Audio> {
public:
    static constexpr const char* LOCAL_AUDIO_SCHEME = "localaudio:";

    ~Audio();

    // Replaces the output (nullptr: silent). Music that plays stops on the old output.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    bool HasBackend() const { return backend_ != nullptr; }

    void PlayMusic(const std::string& address, bool loop = true);
    void StopMusic();
    void PlaySound(const std::string& address);
    void StopAllSounds();
    void PauseAll();
    void ResumeAll();

    // What was asked: the music file that plays (empty when none), whether it
    // loops, how many times music was started, and every sound started since
    // the last ClearHistory.
    const std::string& CurrentMusic() const { return music_; }
    bool MusicLoops() const { return loop_; }
    int MusicStarts() const { return musicStarts_; }
    const std::vector<std::string>& SoundsPlayed() const { return sounds_; }
    int SoundStops() const { return soundStops_; }
    bool Paused() const { return paused_; }
    void ClearHistory();

    // The file an address names: "localaudio:" is dropped, "resources://" is
    // resolved below the assets directory, anything else is taken as a path.
    static std::string FileOf(const std::string& address);

private:
    friend class Singleton<Audio>;
    Audio() = default;

    std::unique_ptr<AudioBackend> backend_;
    std::string music_;
    bool loop_ = false;
    int musicStarts_ = 0;
    std::vector<std::string> sounds_;
    int soundStops_ = 0;
    bool paused_ = false;
};

}  // namespace engine
