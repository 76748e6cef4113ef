// The audio facade: what reaches the backend, pausing, swapping the output,
// and how addresses become files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Settings.h"
#include "support/TestEnv.h"

namespace {

class RecordingBackend : public engine::AudioBackend {
public:
    explicit RecordingBackend(std::vector<std::string>* calls) : calls_(calls) {}
    void PlayMusic(const std::string& file, bool loop) override {
        calls_->push_back("music " + file + (loop ? " loop" : " once"));
    }
    void StopMusic() override { calls_->push_back("stop music"); }
    void PlaySound(const std::string& file) override { calls_->push_back("sound " + file); }
    void StopAllSounds() override { calls_->push_back("stop sounds"); }
    void Pause() override { calls_->push_back("pause"); }
    void Resume() override { calls_->push_back("resume"); }

private:
    std::vector<std::string>* calls_;
};

class AudioTest : public qmtest::EngineTest {
protected:
    // The backends record into the fixture, which must outlive them.
    void TearDown() override { engine::Audio::Inst().SetBackend(nullptr); }
    std::vector<std::string> first, second;
};

TEST_F(AudioTest, AddressesNameFiles) {
    const std::string assets = engine::AssetsDir();
    struct Case {
        std::string address, file;
    } cases[] = {
        {"localaudio:/data/books/novel_1/audio/bgm/a.ogg", "/data/books/novel_1/audio/bgm/a.ogg"},
        {"/plain/path.wav", "/plain/path.wav"},
        {"localaudio:resources://books/sample/audio/sound/b.wav", assets + "/books/sample/audio/sound/b.wav"},
        {"resources://x.wav", assets + "/x.wav"},
        {"localaudio:", ""},
        {"resources://", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::Audio::FileOf(c.address), c.file) << c.address;
}

TEST_F(AudioTest, TheBackendHearsEveryRequestAndTheFacadeRemembersThem) {
    std::vector<std::string>& calls = first;
    auto& audio = engine::Audio::Inst();
    audio.SetBackend(std::make_unique<RecordingBackend>(&calls));
    audio.PlayMusic("localaudio:/s/a.ogg");
    audio.PlayMusic("localaudio:/s/b.ogg", false);
    audio.PlaySound("localaudio:/s/door.wav");
    audio.PlaySound("localaudio:/s/door.wav");
    audio.PlayMusic("localaudio:");  // nothing to play: the music stops
    EXPECT_EQ(calls, (std::vector<std::string>{"music /s/a.ogg loop", "music /s/b.ogg once",
                                               "sound /s/door.wav", "sound /s/door.wav", "stop music"}));
    EXPECT_EQ(audio.CurrentMusic(), "");
    EXPECT_EQ(audio.MusicStarts(), 2);
    EXPECT_EQ(audio.SoundsPlayed().size(), 2u) << "sounds overlap; each start counts";
}

TEST_F(AudioTest, PausingHoldsTheOutputOnceAndANewOutputTakesOverTheMusic) {
    auto& audio = engine::Audio::Inst();
    audio.SetBackend(std::make_unique<RecordingBackend>(&first));
    audio.PlayMusic("/s/a.ogg");
    audio.PauseAll();
    audio.PauseAll();
    EXPECT_TRUE(audio.Paused());
    EXPECT_EQ(first, (std::vector<std::string>{"music /s/a.ogg loop", "pause"}))
        << "a second pause is no call";

    // While paused a new output starts paused, with the music that plays.
    audio.SetBackend(std::make_unique<RecordingBackend>(&second));
    EXPECT_EQ(first.back(), "stop music");
    EXPECT_EQ(second, (std::vector<std::string>{"pause", "music /s/a.ogg loop"}));
    audio.ResumeAll();
    audio.ResumeAll();
    EXPECT_FALSE(audio.Paused());
    EXPECT_EQ(second.back(), "resume");
    EXPECT_EQ(std::count(second.begin(), second.end(), "resume"), 1);

    // The silent output: nothing is called, the facade still remembers.
    audio.SetBackend(nullptr);
    audio.PlayMusic("/s/c.ogg");
    EXPECT_EQ(audio.CurrentMusic(), "/s/c.ogg");
}

}  // namespace
