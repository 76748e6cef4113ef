#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/ProtectedStorage.h"
#include "engine/Settings.h"
#include "support/TestEnv.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class ProtectedStorageTest : public qmtest::EngineTest {
protected:
    std::string SecureDir() const { return env.DataDir() + "/secure"; }
    static mode_t Mode(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 0777;
    }
    // The only entry file in the private directory.
    std::string OnlyEntry() const {
        std::string found;
        for (const auto& e : fs::directory_iterator(SecureDir()))
            if (e.path().extension() == ".sec") found = e.path().string();
        return found;
    }
};

TEST_F(ProtectedStorageTest, PutGetReplaceRemove) {
    const std::string secrets[] = {"token-abc", "", std::string("bin\0ary", 7), std::string(50000, 's')};
    for (const std::string& s : secrets) {
        ASSERT_TRUE(ProtectedStorage::Put("google", s));
        EXPECT_EQ(ProtectedStorage::Get("google"), s);
    }
    EXPECT_EQ(ProtectedStorage::Get("facebook"), std::nullopt);
    ASSERT_TRUE(ProtectedStorage::Put("facebook", "other"));
    EXPECT_EQ(ProtectedStorage::Get("google"), secrets[3]) << "entries are independent";
    EXPECT_TRUE(ProtectedStorage::Remove("google"));
    EXPECT_EQ(ProtectedStorage::Get("google"), std::nullopt);
    EXPECT_TRUE(ProtectedStorage::Remove("google")) << "removing what is gone is fine";
    EXPECT_EQ(ProtectedStorage::Get("facebook"), "other");
}

TEST_F(ProtectedStorageTest, NamesThatLookLikePathsStayInsideThePrivateDirectory) {
    const std::string names[] = {"../../escape", "/etc/passwd", "a/b", "..", std::string(500, 'n')};
    for (const std::string& name : names) {
        ASSERT_TRUE(ProtectedStorage::Put(name, "v:" + name.substr(0, 10)));
        EXPECT_EQ(ProtectedStorage::Get(name), "v:" + name.substr(0, 10));
    }
    size_t inside = 0;
    for (const auto& e : fs::recursive_directory_iterator(env.DataDir())) {
        if (!e.is_regular_file() || e.path().filename().string().rfind("preferences.db", 0) == 0) continue;
        EXPECT_EQ(e.path().parent_path().string(), SecureDir()) << e.path();
        ++inside;
    }
    EXPECT_EQ(inside, std::size(names) + 1) << "the entries plus the key";
}

TEST_F(ProtectedStorageTest, PrivateToTheUserAndNeverInTheClear) {
    const std::string secret = "refresh-token-7f3a9c1e5b";
    ASSERT_TRUE(ProtectedStorage::Put("apple", secret));
    EXPECT_EQ(Mode(SecureDir()), 0700u);
    for (const auto& e : fs::recursive_directory_iterator(env.DataDir())) {
        if (!e.is_regular_file()) continue;
        if (e.path().parent_path() == SecureDir()) {
            EXPECT_EQ(Mode(e.path().string()), 0600u) << e.path();
        }
        const std::string bytes = qmtest::TempDir::Read(e.path().string());
        EXPECT_EQ(bytes.find(secret), std::string::npos) << "secret in the clear in " << e.path();
        EXPECT_EQ(bytes.find("refresh-token"), std::string::npos) << e.path();
    }
}

TEST_F(ProtectedStorageTest, LoosenedDirectoryIsMadePrivateAgain) {
    ASSERT_TRUE(ProtectedStorage::Put("x", "1"));
    ASSERT_EQ(::chmod(SecureDir().c_str(), 0755), 0);
    ASSERT_TRUE(ProtectedStorage::Put("y", "2"));
    EXPECT_EQ(Mode(SecureDir()), 0700u);
}

TEST_F(ProtectedStorageTest, TamperedSwappedOrTruncatedEntryDoesNotOpen) {
    ASSERT_TRUE(ProtectedStorage::Put("one", "first secret"));
    const std::string onePath = OnlyEntry();
    ASSERT_TRUE(ProtectedStorage::Put("two", "second secret"));
    std::string twoPath;
    for (const auto& e : fs::directory_iterator(SecureDir()))
        if (e.path().extension() == ".sec" && e.path().string() != onePath) twoPath = e.path().string();
    ASSERT_FALSE(twoPath.empty());
    const std::string oneSealed = qmtest::TempDir::Read(onePath);
    const std::string twoSealed = qmtest::TempDir::Read(twoPath);

    struct Case {
        const char* name;
        std::string content;  // written over entry "two"
    };
    std::string flipped = twoSealed;
    flipped[flipped.size() / 2] ^= 0x01;
    const Case cases[] = {
        {"a flipped byte", flipped},
        {"another name's entry", oneSealed},
        {"truncated to its magic", "QMS1"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        env.Log().Clear();
        env.Dir().Write("secure/" + fs::path(twoPath).filename().string(), c.content);
        EXPECT_EQ(ProtectedStorage::Get("two"), std::nullopt) << c.name;
        EXPECT_TRUE(env.Log().Contains(LogLevel::Error, "cannot be opened")) << c.name;
    }
    EXPECT_EQ(ProtectedStorage::Get("one"), "first secret");
    ASSERT_TRUE(ProtectedStorage::Put("two", "again"));
    EXPECT_EQ(ProtectedStorage::Get("two"), "again") << "a damaged entry can be written anew";
}

TEST_F(ProtectedStorageTest, KeyIsPerInstallation) {
    ASSERT_TRUE(ProtectedStorage::Put("token", "abc"));
    const std::string entry = OnlyEntry();
    const std::string sealed = qmtest::TempDir::Read(entry);
    // Another installation (data directory) has its own key and cannot open this entry.
    qmtest::TempDir other("qm-other");
    SetDataDir(other.Path());
    ASSERT_TRUE(ProtectedStorage::Put("token", "mine"));
    other.Write("secure/" + fs::path(entry).filename().string(), sealed);
    EXPECT_EQ(ProtectedStorage::Get("token"), std::nullopt);
    SetDataDir(env.DataDir());
    EXPECT_EQ(ProtectedStorage::Get("token"), "abc");
}

TEST_F(ProtectedStorageTest, DamagedKeyFileFailsClearly) {
    ASSERT_TRUE(ProtectedStorage::Put("token", "abc"));
    qmtest::TempDir other("qm-other");
    SetDataDir(other.Path());
    other.Write("secure/key", "short");
    ::chmod(other.File("secure").c_str(), 0700);
    EXPECT_FALSE(ProtectedStorage::Put("token", "abc"));
    EXPECT_TRUE(env.Log().Contains(LogLevel::Error, "damaged"));
    SetDataDir(env.DataDir());
}

}  // namespace
