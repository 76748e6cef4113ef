#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/Settings.h"
#include "support/TestEnv.h"

using namespace engine;

namespace {

// Sets an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

using SettingsTest = qmtest::EngineTest;

TEST_F(SettingsTest, ShippedFileHasEveryKeyTheAppReads) {
    Settings& s = Settings::Inst();
    s.LoadFile(AssetsDir() + "/settings.json");
    for (const char* key : {"server.url.production", "server.url.test", "server.url.development", "push.url",
                            "store.link", "font.default", "font.file", "debug.password", "encrypt.key"}) {
        EXPECT_FALSE(s.GetString(key).empty()) << key;
    }
    EXPECT_EQ(s.GetString("font.default"), "Mulish-Medium");
    EXPECT_EQ(s.GetString("encrypt.key").size(), 43u);
    EXPECT_FALSE(env.Log().Contains(LogLevel::Error, "settings"));
}

TEST_F(SettingsTest, SetBeatsEnvironmentBeatsFileBeatsBuiltIn) {
    const std::string file = env.Dir().Write(
        "s.json",
        R"({"server.url.test": "http://file", "font": {"default": "Nested"}, "n": 5, "flag": true})");
    Settings& s = Settings::Inst();
    s.LoadFile(file);
    EXPECT_EQ(s.GetString("server.url.test"), "http://file");
    EXPECT_EQ(s.GetString("font.default"), "Nested") << "nested objects read as dotted keys";
    EXPECT_EQ(s.GetString("font.file"), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
        << "built-in default";
    EXPECT_EQ(s.GetInt("n"), 5);
    EXPECT_TRUE(s.GetBool("flag"));
    EXPECT_EQ(s.GetString("no.such.key", "fallback"), "fallback");
    {
        ScopedEnv e("QM_SERVER_URL_TEST", "http://env");
        EXPECT_EQ(s.GetString("server.url.test"), "http://env");
        s.Set("server.url.test", "http://set");
        EXPECT_EQ(s.GetString("server.url.test"), "http://set");
    }
    EXPECT_EQ(s.GetString("server.url.test"), "http://set");
}

TEST_F(SettingsTest, BrokenFileKeepsWhatWasThereAndLogs) {
    Settings& s = Settings::Inst();
    s.LoadFile(env.Dir().Write("good.json", R"({"push.url": "http://good"})"));
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {{"bad.json", "{ not json"}, {"array.json", "[1, 2]"}};
    for (const Case& c : cases) {
        env.Log().Clear();
        s.LoadFile(env.Dir().Write(c.name, c.content));
        EXPECT_EQ(s.GetString("push.url"), "http://good") << c.name;
        EXPECT_TRUE(env.Log().Contains(LogLevel::Error, c.name)) << c.name;
    }
    env.Log().Clear();
    s.LoadFile(env.Dir().File("missing.json"));
    EXPECT_TRUE(env.Log().Contains(LogLevel::Error, "cannot read"));
}

TEST_F(SettingsTest, NumbersAndFlagsParseStrictly) {
    Settings& s = Settings::Inst();
    struct Case {
        std::string text;
        int64_t wantInt;
        bool wantBool;
    };
    const Case cases[] = {
        {"42", 42, false /* not a yes/no word: fallback */},
        {"-7", -7, false},
        {"1", 1, true},
        {"0", 0, false},
        {"true", -1, true},
        {"Yes", -1, true},
        {"off", -1, false},
        {"12abc", -1, false},
        {"", -1, false},
    };
    for (const Case& c : cases) {
        s.Set("k", c.text);
        EXPECT_EQ(s.GetInt("k", -1), c.wantInt) << c.text;
        EXPECT_EQ(s.GetBool("k", false), c.wantBool) << c.text;
    }
    s.Set("k", "maybe");
    EXPECT_TRUE(s.GetBool("k", true)) << "unknown word gives the fallback";
}

TEST_F(SettingsTest, DataDirComesFromOverrideThenSettingThenXdg) {
    qmtest::TempDir home("qm-home");
    ScopedEnv xdg("XDG_DATA_HOME", (home.Path() + "/xdg").c_str());
    EXPECT_EQ(DataDir(), env.DataDir());

    SetDataDir("");
    EXPECT_EQ(DataDir(), home.Path() + "/xdg/quillmoor");
    EXPECT_TRUE(std::filesystem::is_directory(home.Path() + "/xdg/quillmoor")) << "created on use";

    Settings::Inst().Set("data.dir", home.Path() + "/from-setting");
    EXPECT_EQ(DataDir(), home.Path() + "/from-setting");
    Settings::Inst().Set("data.dir", "");

    ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    ScopedEnv fakeHome("HOME", home.Path().c_str());
    EXPECT_EQ(DataDir(), home.Path() + "/.local/share/quillmoor");
    SetDataDir(env.DataDir());
}

TEST_F(SettingsTest, AssetsDirFollowsEnvironment) {
    ScopedEnv e("QM_ASSETS_DIR", "/somewhere/assets");
    EXPECT_EQ(AssetsDir(), "/somewhere/assets");
}

}  // namespace
