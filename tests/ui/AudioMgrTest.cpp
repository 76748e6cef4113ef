// Music and sound of a story through its audio configuration, and the two
// switches. The engine's audio facade (no backend: silent) tells what would
// be heard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/EventBus.h"
#include "engine/Settings.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/TestEnv.h"
#include "ui/AudioMgr.h"
#include "ui/VoiceSettiingUtil.h"

namespace {

class AudioMgrTest : public qmtest::EngineTest {
protected:
    void SetUp() override {
        LocalStorage::ClearUploadData();
        story = env.Dir().Path() + "/books/novel_7/";
        env.Dir().Write("books/novel_7/config/bgm_config.json",
                        R"({"A": "a.ogg", "B": "b.ogg", "blank": "", "number": 5, "climb": "../../x.ogg",
                            "sub": "deep/b.ogg", "back": "x\\b.ogg"})");
        env.Dir().Write("books/novel_7/config/sound_config.json",
                        R"({"door": "door.wav", "bell": "bell.wav"})");
        AudioMgr::Inst().InitAudioConfig(story);
    }
    void TearDown() override { LocalStorage::ClearUploadData(); }

    std::string Bgm(const std::string& file) const { return story + "audio/bgm/" + file; }
    std::string Sound(const std::string& file) const { return story + "audio/sound/" + file; }
    static engine::Audio& Out() { return engine::Audio::Inst(); }

    std::string story;
};

// One step of a music sequence: an id for PlayBgm, or a switch flip ("off"/"on").
struct MusicCase {
    const char* name;
    std::vector<std::string> steps;
    std::string heard;       // file that plays at the end, "" for silence
    int starts;              // times music was started from its beginning
    std::string remembered;  // currentBgmId at the end, "-" for none
};

TEST_F(AudioMgrTest, MusicFollowsTheChatsAndTheSwitch) {
    const MusicCase cases[] = {
        {"same id twice starts once", {"A", "A", "B"}, "b.ogg", 2, "B"},
        {"empty id stops and forgets", {"A", ""}, "", 1, "-"},
        {"off then on restarts from the beginning", {"A", "off", "on"}, "a.ogg", 2, "A"},
        {"off keeps the remembered id", {"A", "off"}, "", 1, "A"},
        {"chat while off plays when switched on", {"off", "B", "on"}, "b.ogg", 1, "B"},
        {"same id while off stays silent", {"A", "off", "A"}, "", 1, "A"},
        {"unlisted id stops but keeps the remembered", {"A", "X"}, "", 1, "A"},
        {"remembered id plays again after an unlisted one", {"A", "X", "A"}, "a.ogg", 2, "A"},
        {"another listed id after an unlisted one", {"A", "X", "B"}, "b.ogg", 2, "B"},
        {"empty file name counts as unlisted", {"A", "blank", "A"}, "a.ogg", 2, "A"},
        {"a file name that is no text counts as unlisted", {"B", "number"}, "", 1, "B"},
        {"a file name that climbs out counts as unlisted", {"A", "climb"}, "", 1, "A"},
        {"a file name with a folder counts as unlisted", {"A", "sub", "back"}, "", 1, "A"},
        {"switching on after an unlisted id plays the remembered", {"A", "X", "off", "on"}, "a.ogg", 2, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioMgr::Inst().StopAllVoice();
        AudioMgr::Inst().ResetAudioConfig();
        AudioMgr::Inst().InitAudioConfig(story);
        LocalStorage::SetBool(LocalStorageKeys::MUSIC, true);
        Out().ClearHistory();
        for (const auto& step : c.steps) {
            if (step == "off" || step == "on") {
                if (VoiceSettiingUtil::Inst().GetMusicSwitch() != (step == "on"))
                    VoiceSettiingUtil::Inst().ChangeMusicSwitch();
            } else {
                AudioMgr::Inst().PlayBgm(step);
            }
        }
        EXPECT_EQ(Out().CurrentMusic(), c.heard.empty() ? "" : Bgm(c.heard));
        if (!c.heard.empty()) {
            EXPECT_TRUE(Out().MusicLoops());
        }
        EXPECT_EQ(Out().MusicStarts(), c.starts);
        EXPECT_EQ(AudioMgr::Inst().currentBgmId.value_or("-"), c.remembered);
    }
}

TEST_F(AudioMgrTest, SoundsObeyTheSwitchWhenTheyStartAndOverlap) {
    AudioMgr::Inst().PlaySound("door");
    AudioMgr::Inst().PlaySound("bell");
    AudioMgr::Inst().PlaySound("missing");
    AudioMgr::Inst().PlaySound("");
    EXPECT_EQ(Out().SoundsPlayed(), (std::vector<std::string>{Sound("door.wav"), Sound("bell.wav")}));

    EXPECT_FALSE(VoiceSettiingUtil::Inst().ChangeSoundSwitch());
    EXPECT_EQ(Out().SoundStops(), 1) << "switching sound off stops what plays";
    AudioMgr::Inst().PlaySound("door");
    EXPECT_EQ(Out().SoundsPlayed().size(), 2u);

    EXPECT_TRUE(VoiceSettiingUtil::Inst().ChangeSoundSwitch());
    EXPECT_EQ(Out().SoundsPlayed().size(), 2u) << "switching on replays nothing";
    EXPECT_EQ(Out().SoundStops(), 1);
    AudioMgr::Inst().PlaySound("door");
    EXPECT_EQ(Out().SoundsPlayed().size(), 3u);
}

TEST_F(AudioMgrTest, WithoutAConfigurationEverythingIsSilent) {
    AudioMgr::Inst().PlayBgm("A");
    AudioMgr::Inst().ResetAudioConfig();
    EXPECT_FALSE(AudioMgr::Inst().currentBgmId);
    Out().ClearHistory();
    AudioMgr::Inst().PlayBgm("A");
    AudioMgr::Inst().PlaySound("door");
    EXPECT_EQ(Out().CurrentMusic(), "");
    EXPECT_EQ(Out().MusicStarts(), 0);
    EXPECT_TRUE(Out().SoundsPlayed().empty());
    EXPECT_FALSE(AudioMgr::Inst().currentBgmId);
}

TEST_F(AudioMgrTest, MissingOrBrokenConfigurationFilesReadAsEmpty) {
    struct Case {
        const char* name;
        const char* bgm;  // nullptr: no file
        bool errorLogged;
    } cases[] = {
        {"missing", nullptr, false},
        {"empty text", "", false},
        {"not JSON", "{\"A\": ", true},
        {"an array", "[\"a.ogg\"]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = env.Dir().Path() + "/case_" + std::to_string(&c - cases) + "/";
        if (c.bgm) env.Dir().Write("case_" + std::to_string(&c - cases) + "/config/bgm_config.json", c.bgm);
        env.Log().Clear();
        Out().ClearHistory();
        // No trailing slash: the manager adds it.
        AudioMgr::Inst().InitAudioConfig(dir.substr(0, dir.size() - 1));
        EXPECT_EQ(AudioMgr::Inst().ResDir(), dir);
        ASSERT_TRUE(AudioMgr::Inst().bgmConfig);
        EXPECT_EQ(*AudioMgr::Inst().bgmConfig, nlohmann::json::object());
        ASSERT_TRUE(AudioMgr::Inst().soundConfig) << "a missing sound file is an empty configuration";
        AudioMgr::Inst().PlayBgm("A");
        EXPECT_EQ(Out().MusicStarts(), 0);
        EXPECT_EQ(env.Log().Contains(engine::LogLevel::Error, "no JSON object"), c.errorLogged);
    }
}

TEST_F(AudioMgrTest, TogglingASwitchStoresTracksAndAnnouncesIt) {
    int musicEvents = 0, soundEvents = 0;
    engine::EventBus::Inst().Register<MusicSwitchChangeEvent>(this, [&](const auto&) { ++musicEvents; });
    engine::EventBus::Inst().Register<SoundSwitchChangeEvent>(this, [&](const auto&) { ++soundEvents; });
    EXPECT_TRUE(VoiceSettiingUtil::Inst().GetMusicSwitch()) << "on when never stored";
    EXPECT_TRUE(VoiceSettiingUtil::Inst().GetSoundSwitch());

    EXPECT_FALSE(VoiceSettiingUtil::Inst().ChangeMusicSwitch());
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::MUSIC), "0");
    EXPECT_TRUE(VoiceSettiingUtil::Inst().ChangeMusicSwitch());
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::MUSIC), "1");
    EXPECT_FALSE(VoiceSettiingUtil::Inst().ChangeSoundSwitch());
    EXPECT_EQ(musicEvents, 2);
    EXPECT_EQ(soundEvents, 1);
    // The switch travels with the cloud save like any key.
    EXPECT_EQ(LocalStorage::GetUploadData().count(LocalStorageKeys::SOUND), 1u);

    std::vector<std::string> tracked;
    for (const auto& line : env.Log().Lines())
        if (line.text.rfind("[Sensors Log] setting_ta", 0) == 0) tracked.push_back(line.text);
    ASSERT_EQ(tracked.size(), 3u) << env.Log().Dump();
    EXPECT_NE(tracked[0].find("setting_tap_music"), std::string::npos);
    EXPECT_NE(tracked[0].find("\"switch\":false"), std::string::npos);
    EXPECT_NE(tracked[1].find("\"switch\":true"), std::string::npos);
    EXPECT_NE(tracked[2].find("setting_tab_sound"), std::string::npos);
    EXPECT_TRUE(env.Log().Contains("音乐开关: False"));
    EXPECT_TRUE(env.Log().Contains("音乐开关: True"));
    EXPECT_TRUE(env.Log().Contains("音效开关: False"));
    EXPECT_TRUE(env.Log().Contains("AudioMgr StopAllBgm"));
    EXPECT_TRUE(env.Log().Contains("AudioMgr ResumeBgm"));
    EXPECT_TRUE(env.Log().Contains("AudioMgr StopAllSound"));
    engine::EventBus::Inst().UnregisterAll(this);
}

TEST_F(AudioMgrTest, PackagedStoryDirectoriesAreReadBelowTheAssets) {
    // The built-in sample story lives among the packaged resources.
    env.Dir().Write("assets/books/sample/config/bgm_config.json", R"({"A": "a.ogg"})");
    const std::string previous = engine::AssetsDir();
    setenv("QM_ASSETS_DIR", (env.Dir().Path() + "/assets").c_str(), 1);
    AudioMgr::Inst().InitAudioConfig("resources://books/sample/");
    AudioMgr::Inst().PlayBgm("A");
    EXPECT_EQ(Out().CurrentMusic(), env.Dir().Path() + "/assets/books/sample/audio/bgm/a.ogg");
    setenv("QM_ASSETS_DIR", previous.c_str(), 1);
}

}  // namespace
