#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/Preferences.h"
#include "support/TestEnv.h"

using namespace engine;

namespace {

class PreferencesTest : public qmtest::EngineTest {
protected:
    static Preferences& Prefs() { return Preferences::Inst(); }
    std::string StorePath() const { return env.DataDir() + "/preferences.db"; }
};

TEST_F(PreferencesTest, SetGetExistsDelete) {
    struct Case {
        std::string key, value;
    };
    const Case cases[] = {
        {"plain", "value"},
        {"empty value", ""},
        {"it's quoted'; DROP TABLE prefs; --", "x'); DELETE FROM prefs; --"},
        {"unicode ключ", "значение 📚"},
        {"nul", std::string("a\0b", 3)},
        {"long", std::string(100000, 'z')},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Prefs().HasKey(c.key));
        EXPECT_EQ(Prefs().GetString(c.key), "");
        ASSERT_TRUE(Prefs().SetString(c.key, c.value)) << c.key;
        EXPECT_TRUE(Prefs().HasKey(c.key));
        EXPECT_EQ(Prefs().GetString(c.key), c.value) << c.key;
    }
    EXPECT_EQ(Prefs().Keys().size(), std::size(cases));
    ASSERT_TRUE(Prefs().SetString("plain", "second"));
    EXPECT_EQ(Prefs().GetString("plain"), "second");
    ASSERT_TRUE(Prefs().DeleteKey("plain"));
    EXPECT_FALSE(Prefs().HasKey("plain"));
    EXPECT_TRUE(Prefs().DeleteKey("never there"));
    ASSERT_TRUE(Prefs().DeleteAll());
    EXPECT_TRUE(Prefs().Keys().empty());
}

TEST_F(PreferencesTest, ValuesSurviveReopenAndReset) {
    ASSERT_TRUE(Prefs().SetString("diamonds", "30"));
    ASSERT_TRUE(Prefs().SetStringJournaled("tickets", "2"));
    Prefs().Close();
    EXPECT_FALSE(Prefs().IsOpen());
    ASSERT_TRUE(Prefs().Open());
    EXPECT_EQ(Prefs().GetString("diamonds"), "30");
    ResetEngineForTests();  // a new process would see the same file
    ASSERT_TRUE(Prefs().Open(StorePath()));
    EXPECT_EQ(Prefs().GetString("diamonds"), "30");
    EXPECT_EQ(Prefs().GetString("tickets"), "2");
    EXPECT_EQ(Prefs().JournalEntries(), (std::vector<std::pair<std::string, std::string>>{{"tickets", "2"}}));
}

TEST_F(PreferencesTest, OpensLazilyAtTheDefaultPath) {
    Prefs().Close();
    ASSERT_TRUE(Prefs().SetString("k", "v"));
    EXPECT_TRUE(Prefs().IsOpen());
    Prefs().Close();
    ASSERT_TRUE(Prefs().Open(StorePath()));
    EXPECT_EQ(Prefs().GetString("k"), "v");
}

TEST_F(PreferencesTest, JournalKeepsLatestValuePerKeyUntilThatValueIsUploaded) {
    using Entries = std::vector<std::pair<std::string, std::string>>;
    ASSERT_TRUE(Prefs().SetStringJournaled("a", "1"));
    ASSERT_TRUE(Prefs().SetStringJournaled("b", "1"));
    ASSERT_TRUE(Prefs().SetStringJournaled("a", "2"));
    ASSERT_TRUE(Prefs().SetString("c", "not journalled"));
    EXPECT_EQ(Prefs().JournalEntries(), (Entries{{"b", "1"}, {"a", "2"}}));
    const Entries uploaded = Prefs().JournalEntries();
    ASSERT_TRUE(Prefs().SetStringJournaled("b", "3"));  // changed while the upload was under way
    ASSERT_TRUE(Prefs().RemoveJournalEntries(uploaded));
    EXPECT_EQ(Prefs().JournalEntries(), (Entries{{"b", "3"}}));
    EXPECT_EQ(Prefs().GetString("a"), "2");
    ASSERT_TRUE(Prefs().ClearJournal());
    EXPECT_TRUE(Prefs().JournalEntries().empty());
    EXPECT_EQ(Prefs().GetString("b"), "3") << "clearing the journal keeps the values";
}

TEST_F(PreferencesTest, UnusableStoreLogsAndAppKeepsRunning) {
    // A store under a plain file, as if it were a folder, cannot be opened at all.
    std::ofstream(env.Dir().File("plain")) << "x";
    const std::string blocked = env.Dir().File("plain") + "/preferences.db";
    EXPECT_FALSE(Prefs().Open(blocked));
    EXPECT_TRUE(env.Log().Contains(LogLevel::Error, "preferences: cannot open " + blocked));
    EXPECT_FALSE(Prefs().IsOpen());
    EXPECT_FALSE(Prefs().SetString("k", "v"));
    EXPECT_FALSE(Prefs().SetStringJournaled("k", "v"));
    EXPECT_EQ(Prefs().GetString("k"), "");
    EXPECT_FALSE(Prefs().HasKey("k"));
    EXPECT_TRUE(Prefs().Keys().empty());
    EXPECT_TRUE(env.Log().Contains(LogLevel::Error, "not saved"));
    // Opening a good store again brings it back.
    ASSERT_TRUE(Prefs().Open());
    EXPECT_TRUE(Prefs().SetString("k", "v"));
}

// A store SQLite cannot read would make every launch a first launch with a
// stream of errors: it is moved aside under a dated name and a fresh one starts.
TEST_F(PreferencesTest, ADamagedOrEmptyStoreIsMovedAsideAndAFreshOneStarts) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> arrange;
        bool damaged;
    };
    const std::vector<Case> cases = {
        {"not a database", [](const std::string& path) { std::ofstream(path) << std::string(4096, 'x'); },
         true},
        {"empty file", [](const std::string& path) { std::ofstream{path}; }, true},
        {"a folder with the store's name",
         [](const std::string& path) {
             std::filesystem::create_directories(path + "/inside");
             std::ofstream(path + "/inside/note") << "x";
         },
         true},
        {"a page overwritten",
         [](const std::string& path) {
             ASSERT_TRUE(Prefs().Open(path));
             for (int i = 0; i < 400; ++i)
                 Prefs().SetString("key" + std::to_string(i), std::string(100, 'v'));
             Prefs().Close();
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(4096 + 16);
             file << std::string(3000, '\xff');
         },
         true},
        {"healthy store",
         [](const std::string& path) {
             ASSERT_TRUE(Prefs().Open(path));
             Prefs().SetString("kept", "yes");
             Prefs().Close();
         },
         false},
    };
    env.Clock().SetWallTime(1767260400);  // 2026-01-01 09:40:00 UTC
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = env.Dir().File("store" + std::to_string(++n) + ".db");
        c.arrange(path);
        env.Log().Clear();
        ASSERT_TRUE(Prefs().Open(path));
        const std::string aside = path + ".damaged-20260101-094000";
        EXPECT_EQ(Prefs().MovedAside(), c.damaged ? aside : "");
        EXPECT_EQ(std::filesystem::exists(aside), c.damaged);
        EXPECT_EQ(env.Log().Contains(LogLevel::Error, "moved it to " + aside), c.damaged);
        EXPECT_EQ(Prefs().GetString("kept"), c.damaged ? "" : "yes");
        EXPECT_TRUE(Prefs().SetString("after", "1"));
        Prefs().Close();
        ASSERT_TRUE(Prefs().Open(path));
        EXPECT_EQ(Prefs().GetString("after"), "1") << "the fresh store is used from then on";
        EXPECT_EQ(Prefs().MovedAside(), "");
        if (c.damaged) {
            EXPECT_EQ(env.Log().Count(LogLevel::Error), 1u) << env.Log().Dump();
        }
    }
}

// A child process writes keys and reports each write after it returned; it is
// killed mid-stream. Every reported key must be in the store afterwards.
TEST_F(PreferencesTest, WritesThatReturnedSurviveSigkill) {
    Prefs().Close();  // the child must not share the parent's connection
    const std::string path = StorePath();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        Preferences& p = Preferences::Inst();
        if (!p.Open(path)) ::_exit(3);
        for (uint32_t i = 0;; ++i) {
            const std::string key = "key" + std::to_string(i);
            const bool ok = i % 2 ? p.SetString(key, "value" + std::to_string(i))
                                  : p.SetStringJournaled(key, "value" + std::to_string(i));
            if (!ok) ::_exit(4);
            if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(5);
        }
    }
    ::close(fds[1]);
    std::vector<uint32_t> reported;
    uint32_t i = 0;
    while (reported.size() < 200 && ::read(fds[0], &i, sizeof i) == sizeof i) reported.push_back(i);
    ::kill(child, SIGKILL);
    while (::read(fds[0], &i, sizeof i) == sizeof i) reported.push_back(i);  // reports sent before the kill
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with " << WEXITSTATUS(status);
    ASSERT_GE(reported.size(), 200u);

    ASSERT_TRUE(Prefs().Open(path));
    for (uint32_t k : reported)
        ASSERT_EQ(Prefs().GetString("key" + std::to_string(k)), "value" + std::to_string(k))
            << "lost write " << k;
    const auto journal = Prefs().JournalEntries();
    EXPECT_GE(journal.size(), reported.size() / 2);
}

TEST_F(PreferencesTest, ATransactionStoresAllItsWritesOrNone) {
    struct Case {
        const char* name;
        bool failInner;  // a write inside the inner pair fails
        bool rollBack;   // the outer pair is rolled back
        bool stored;
    };
    const Case cases[] = {
        {"committed", false, false, true},
        {"an inner write failed", true, false, false},
        {"rolled back", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Prefs().DeleteAll());
        ASSERT_TRUE(Prefs().ClearJournal());
        Prefs().SetWriteCheckForTests([&](const std::string& key) { return !(c.failInner && key == "c"); });
        ASSERT_TRUE(Prefs().BeginTransaction());
        EXPECT_TRUE(Prefs().InTransaction());
        ASSERT_TRUE(Prefs().SetStringJournaled("a", "1"));
        ASSERT_TRUE(Prefs().BeginTransaction());
        Prefs().SetString("b", "2");
        Prefs().SetStringJournaled("c", "3");
        EXPECT_EQ(Prefs().CommitTransaction(), !c.failInner) << "an inner commit answers for the whole";
        EXPECT_TRUE(Prefs().InTransaction()) << "only the outer commit ends it";
        EXPECT_EQ(Prefs().GetString("a"), "1") << "read back inside it";
        if (c.rollBack) Prefs().RollbackTransaction();
        EXPECT_EQ(Prefs().CommitTransaction(), c.stored);
        EXPECT_FALSE(Prefs().InTransaction());
        Prefs().SetWriteCheckForTests(nullptr);
        Prefs().Close();
        ASSERT_TRUE(Prefs().Open(StorePath()));
        EXPECT_EQ(Prefs().GetString("a"), c.stored ? "1" : "");
        EXPECT_EQ(Prefs().GetString("b"), c.stored ? "2" : "");
        EXPECT_EQ(Prefs().JournalEntries().size(), c.stored ? 2u : 0u);
    }
    // Leaving a scope without its commit stores nothing either.
    {
        PreferencesTransaction transaction;
        Prefs().SetStringJournaled("d", "4");
    }
    EXPECT_FALSE(Prefs().InTransaction());
    EXPECT_EQ(Prefs().GetString("d"), "");
}

TEST_F(PreferencesTest, AProcessKilledInsideATransactionLeavesNoneOfItsWrites) {
    ASSERT_TRUE(Prefs().SetStringJournaled("before", "kept"));
    Prefs().Close();  // the child must not share the parent's connection
    const std::string path = StorePath();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        Preferences& p = Preferences::Inst();
        if (!p.Open(path) || !p.BeginTransaction()) ::_exit(3);
        for (int i = 0; i < 3; ++i)
            if (!p.SetStringJournaled("in" + std::to_string(i), "half")) ::_exit(4);
        const char done = 1;
        if (::write(fds[1], &done, 1) != 1) ::_exit(5);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    char done = 0;
    ASSERT_EQ(::read(fds[0], &done, 1), 1);
    ::kill(child, SIGKILL);
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_TRUE(Prefs().Open(path));
    EXPECT_EQ(Prefs().GetString("before"), "kept");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Prefs().GetString("in" + std::to_string(i)), "") << i;
    EXPECT_EQ(Prefs().JournalEntries().size(), 1u);
    EXPECT_TRUE(Prefs().SetString("after", "writable")) << "no lock of the dead process remains";
}

}  // namespace
