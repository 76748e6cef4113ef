// The recommended story's music and sounds, installed by a real start-up,
// played through the SDL mixer on SDL's dummy audio driver: the configured
// files exist, decode and play; the app's pause holds them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "AppHarness.h"
#include "engine/Audio.h"
#include "engine/Loop.h"
#include "engine/sdl/SdlAudioBackend.h"
#include "storage/PathUtil.h"
#include "ui/AudioMgr.h"
#include "ui/VoiceSettiingUtil.h"

namespace {

class AudioOutputTest : public e2e::AppTest {
protected:
    void TearDown() override {
        engine::Audio::Inst().SetBackend(nullptr);
        AppTest::TearDown();
    }
};

TEST_F(AudioOutputTest, TheInstalledStorysAudioPlaysThroughTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    StartService();
    LaunchApp();
    ASSERT_TRUE(PumpUntil([this] { return ReachedHome(); })) << env->Log().Dump();
    const std::string story = PathUtil::DataPath() + "books/novel_101/";

    auto backend = engine::SdlAudioBackend::Open();
    ASSERT_TRUE(backend) << env->Log().Dump();
    engine::Audio::Inst().SetBackend(std::move(backend));
    env->Log().Clear();

    AudioMgr& audio = AudioMgr::Inst();
    audio.InitAudioConfig(story);
    ASSERT_TRUE(audio.bgmConfig && audio.soundConfig);
    ASSERT_FALSE(audio.bgmConfig->empty()) << "the sample story configures its music";
    const std::string musicId = audio.bgmConfig->begin().key();
    const std::string soundId = audio.soundConfig->begin().key();

    audio.PlayBgm(musicId);
    audio.PlaySound(soundId);
    audio.PlaySound(soundId);
    const std::string music = engine::Audio::Inst().CurrentMusic();
    EXPECT_TRUE(std::filesystem::exists(music)) << music;
    EXPECT_EQ(engine::Audio::Inst().SoundsPlayed().size(), 2u);

    // The app going to the background holds the output; coming back resumes it.
    engine::Loop::Inst().SetPaused(true);
    EXPECT_TRUE(engine::Audio::Inst().Paused());
    engine::RunFrames(3);
    engine::Loop::Inst().SetPaused(false);
    engine::RunFrames(3);
    EXPECT_FALSE(engine::Audio::Inst().Paused());

    VoiceSettiingUtil::Inst().ChangeMusicSwitch();
    EXPECT_EQ(engine::Audio::Inst().CurrentMusic(), "");
    VoiceSettiingUtil::Inst().ChangeMusicSwitch();
    EXPECT_EQ(engine::Audio::Inst().CurrentMusic(), music) << "the remembered music starts again";
    audio.StopAllVoice();
    audio.ResetAudioConfig();
    EXPECT_FALSE(env->Log().Contains(engine::LogLevel::Warning, "audio: ")) << env->Log().Dump();
}

}  // namespace
