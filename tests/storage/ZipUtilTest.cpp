/*
 * Runs the extraction and writing functions of ZipUtil on archives made by zipcraft and checks the
 * outcome, the files, the progress and the error log. Tests of FastUnZipAsync go through the
 * fixture's Extract, which starts the run, pumps frames until the outcome arrives and returns what
 * was recorded; UnZipSync, UnZip and UnZipAsync are called directly and drop the top folder of the
 * names. The fast form skips a bad entry and goes on with the rest, while the others stop at it.
 * Refusals that concern the archive as a whole must come before anything is written.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <streambuf>
#include <thread>

#include "storage/FilesTestSupport.h"
#include "storage/PathUtil.h"
#include "storage/ZipCraft.h"
#include "storage/ZipUtil.h"
#include "support/StoredProgress.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using zipcraft::Entry;

namespace {

class ZipUtilTest : public filestest::DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        dir = PathUtil::DataPath();
        // Only a path: the folder is not created here, so tests that need something in it
        // beforehand create it themselves.
        out = dir + "out";
    }

    // The name is appended to the data folder, and the full path is returned. Tests that loop
    // reuse a name for archives they no longer need.
    std::string Archive(const std::string& name, const std::vector<Entry>& entries) {
        std::string path = dir + name;
        zipcraft::Write(path, zipcraft::Build(entries));
        return path;
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static std::vector<std::string> FilesUnder(const std::string& root) {
        return qmtest::TempDir::FilesUnder(root);
    }

    struct Run {
        std::vector<float> progress;  // handed to the handler
        std::vector<float> stored;    // stored by the worker
        int calls = 0;
        bool ok = false;
        std::string path;
    };
    // Runs FastUnZipAsync to its end, recording the progress handed over.
    std::shared_ptr<Run> Extract(const std::string& archive, const std::string& target) {
        // Shared with the handlers, which hold their own reference, so a handler that runs after
        // Pump has given up still writes to a live object.
        auto run = std::make_shared<Run>();
        // Has to exist before the extraction starts, or the first numbers stored could be missed.
        qmtest::StoredProgress stored;
        ZipUtil::FastUnZipAsync(
            archive, target,
            [run](bool ok, const std::string& path) {
                run->calls++;
                run->ok = ok;
                run->path = path;
            },
            [run](float p) { run->progress.push_back(p); });
        // Callers may rely on the handler not running before FastUnZipAsync has returned, even
        // when the failure is known at once.
        EXPECT_EQ(run->calls, 0) << "the outcome must not arrive inside the call";
        EXPECT_TRUE(Pump([&] { return run->calls > 0; }));
        // Two more frames give a second, mistaken outcome the chance to arrive before the calls
        // are counted.
        engine::RunFrames(2);
        EXPECT_EQ(run->calls, 1);
        run->stored = stored.Values();
        // The handler may hear fewer numbers than the worker stored, because several can be stored
        // between two frames. Tests that need exact steps therefore look at stored and not at
        // progress.
        EXPECT_TRUE(qmtest::IsHandOverOf(run->progress, run->stored))
            << "the handler hears the latest numbers stored";
        return run;
    }

    std::string dir, out;
};

TEST_F(ZipUtilTest, ProgressCountsCompletedFilesAgainstAllEntries) {
    auto zip = Archive(
        "pkg.zip", {{"config/", "", 040755}, {"config/a.json", "{}"}, {"b.txt", "bee"}, {"c/d.bin", "dd"}});
    auto run = Extract(zip, out);
    EXPECT_TRUE(run->ok);
    EXPECT_EQ(run->path, zip);
    // Four entries, three of them files: the folder counts in the divisor but gives no step of its
    // own. The files give 1/4, 2/4 and 3/4, and the closing 1 marks the end of the run. Quarters
    // are exact in a float, so plain comparison works.
    EXPECT_EQ(run->stored, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(FilesUnder(out), (std::vector<std::string>{"b.txt", "c/d.bin", "config/a.json"}));
    EXPECT_EQ(Slurp(out + "/c/d.bin"), "dd");
}

TEST_F(ZipUtilTest, AnArchiveWithoutEntriesReportsZeroThenOne) {
    auto run = Extract(Archive("empty.zip", {}), out);
    EXPECT_TRUE(run->ok);
    // With no entries there is no fraction to compute; the two end points must still be stored.
    EXPECT_EQ(run->stored, (std::vector<float>{0, 1}));
}

TEST_F(ZipUtilTest, EmptyArgumentsFailOnceWithoutProgress) {
    for (auto [archive, target] : {std::pair<std::string, std::string>{"", out}, {dir + "x.zip", ""}}) {
        auto run = Extract(archive, target);
        EXPECT_FALSE(run->ok);
        // The path handed back is the archive argument as it was passed, also when the run never
        // starts. No progress at all sets this failure apart from an unreadable archive, which
        // stores a 0 first.
        EXPECT_EQ(run->path, archive);
        EXPECT_TRUE(run->stored.empty());
    }
}

TEST_F(ZipUtilTest, UnreadableArchivesFailAfterZeroWithoutOne) {
    auto good = zipcraft::Build({{"a.txt", std::string(4000, 'a')}, {"b.txt", "b"}});
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file at all
    };
    const Case cases[] = {
        {"missing", ""},
        {"not a zip", "hello, this is text"},
        {"truncated", good.substr(0, good.size() / 2)},
    };
    for (const auto& c : cases) {
        std::string path = dir + c.name + ".zip";
        if (!c.bytes.empty()) zipcraft::Write(path, c.bytes);
        // The log keeps growing over the cases, so each case compares with the count taken just
        // before it and expects exactly one more line.
        size_t errorsBefore = log->Count(engine::LogLevel::Error, "[ZipUtility.UnZip]: ");
        auto run = Extract(path, out);
        EXPECT_FALSE(run->ok) << c.name;
        // The missing 1 is what tells a listener to progress alone that the archive was never gone
        // through.
        EXPECT_EQ(run->stored, std::vector<float>{0}) << c.name;
        EXPECT_EQ(log->Count(engine::LogLevel::Error, "[ZipUtility.UnZip]: "), errorsBefore + 1) << c.name;
        EXPECT_TRUE(FilesUnder(out).empty()) << c.name;
    }
}

TEST_F(ZipUtilTest, ExistingFilesAreReplacedAndOthersStay) {
    fs::create_directories(out);
    std::ofstream(out + "/a.txt") << "old a";
    std::ofstream(out + "/mine.txt") << "mine";
    auto run = Extract(Archive("p.zip", {{"a.txt", "new a"}}), out);
    EXPECT_TRUE(run->ok);
    EXPECT_EQ(Slurp(out + "/a.txt"), "new a");
    EXPECT_EQ(Slurp(out + "/mine.txt"), "mine");
}

TEST_F(ZipUtilTest, AFileThatCannotBeWrittenFailsTheRunButNotTheOthers) {
    // The folder is not empty, so it cannot simply be replaced by a file moved over it.
    fs::create_directories(out + "/b.txt/inside");  // a directory where the file should go
    auto run = Extract(Archive("p.zip", {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}}), out);
    EXPECT_FALSE(run->ok);
    // Progress runs to 1 although a file failed: it tells how far the run has come, and only the
    // outcome tells whether it succeeded.
    EXPECT_EQ(run->progress.back(), 1.0f);
    EXPECT_EQ(Slurp(out + "/a.txt"), "a");
    EXPECT_EQ(Slurp(out + "/c.txt"), "c");
    EXPECT_TRUE(fs::is_directory(out + "/b.txt"));
}

TEST_F(ZipUtilTest, HostileEntriesAreRefusedAndNothingLandsOutsideTheTarget) {
    struct Case {
        const char* name;
        Entry hostile;
    };
    // The drive letter is an ordinary relative name on Linux and is refused all the same, as are
    // backslashes used as separators. 0120777 is the mode of a symbolic link, with the link's
    // target as the data.
    const Case cases[] = {
        {"parent segments", {"../escaped.txt", "evil"}},
        {"parent segments deeper", {"sub/../../escaped.txt", "evil"}},
        {"backslash parent segments", {"..\\escaped.txt", "evil"}},
        {"absolute path", {"/tmp/qm_escaped_absolute.txt", "evil"}},
        {"drive letter", {"C:/escaped.txt", "evil"}},
        {"symbolic link", {"link", "/etc/passwd", 0120777}},
    };
    for (const auto& c : cases) {
        // Two levels of its own for each case: a name that climbs one level out of inner lands in
        // the case's folder, which is listed in full below.
        std::string target = dir + "t/" + c.name + "/inner";
        auto run = Extract(Archive("hostile.zip", {{"good.txt", "good"}, c.hostile}), target);
        EXPECT_FALSE(run->ok) << c.name;
        // The good entry must still arrive, so the fast form refuses the single entry and not the
        // whole archive.
        EXPECT_EQ(FilesUnder(target), std::vector<std::string>{"good.txt"}) << c.name;
        EXPECT_EQ(FilesUnder(dir + "t/" + c.name), std::vector<std::string>{"inner/good.txt"}) << c.name;
        EXPECT_GE(log->Count(engine::LogLevel::Error, "refused"), 1u) << c.name;
    }
    EXPECT_FALSE(fs::exists("/tmp/qm_escaped_absolute.txt"));
    EXPECT_FALSE(fs::exists(dir + "escaped.txt"));
}

TEST_F(ZipUtilTest, ALinkAlreadyInTheTargetIsNotFollowedOut) {
    fs::create_directories(out);
    fs::create_directories(dir + "elsewhere");
    // The entry's name is harmless in itself; the way out is a link that stood in the target
    // before the run. A check of names alone would let the file through.
    fs::create_directory_symlink(dir + "elsewhere", out + "/sneaky");
    auto run = Extract(Archive("p.zip", {{"sneaky/planted.txt", "evil"}, {"ok.txt", "ok"}}), out);
    EXPECT_FALSE(run->ok);
    EXPECT_FALSE(fs::exists(dir + "elsewhere/planted.txt"));
    EXPECT_EQ(Slurp(out + "/ok.txt"), "ok");
}

TEST_F(ZipUtilTest, AnArchiveLargerThanTheFreeSpaceFailsBeforeWriting) {
    // Two entries that announce 2^60 bytes each.
    auto zip =
        Archive("bomb.zip", {{"first.txt", "small"}, {"bomb.bin", "tiny", 0100644, uint64_t(1) << 60}});
    // bomb.bin holds 4 bytes but announces 2^60, so the check has to work from the announced
    // sizes. first.txt would fit, and its absence shows that the check comes before the first
    // write.
    auto run = Extract(zip, out);
    EXPECT_FALSE(run->ok);
    EXPECT_TRUE(FilesUnder(out).empty());
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "are free"), 1u);
}

// Every crafted archive fails (or, for a planted temporary name, succeeds)
// without a crash, without touching anything outside the target, and with a
// log line that says why.
TEST_F(ZipUtilTest, CraftedArchivesFailCleanlyAndWriteNothingOutsideTheTarget) {
    // Whole runs FastUnZipAsync, which keeps the names as they are; TopFolderDropped runs
    // UnZipSync, which removes the first folder of each name.
    enum class Form { Whole, TopFolderDropped };
    struct Case {
        const char* name;
        Form form;
        std::vector<Entry> entries;
        // Runs after the target and the outside folder are made and before the extraction, to put
        // an obstacle in place.
        std::function<void(const std::string& target, const std::string& outside)> plant;
        bool ok;
        const char* message;  // in an error line ("" when the run succeeds)
    };
    // One byte more than the 255 a file name may have on common Linux file systems.
    const std::string longName(256, 'n');
    // Parts of 200 bytes are each a legal name; 21 of them with their slashes make 4221 bytes, so
    // only the length of the path as a whole breaks the 4096 limit.
    std::string longPath;
    while (longPath.size() < 4200) longPath += std::string(200, 'p') + "/";
    const auto noPlant = [](const std::string&, const std::string&) {};
    const std::vector<Case> cases = {
        {"folder name of 256 bytes",
         Form::Whole,
         {{longName + "/x.txt", "x"}, {"ok.txt", "ok"}},
         noPlant,
         false,
         "name too long"},
        {"file name of 256 bytes",
         Form::Whole,
         {{"d/" + longName, "x"}, {"ok.txt", "ok"}},
         noPlant,
         false,
         "name too long"},
        {"path over 4096 bytes",
         Form::Whole,
         {{longPath + "x.txt", "x"}, {"ok.txt", "ok"}},
         noPlant,
         false,
         "path too long"},
        {"link to outside planted as a folder",
         Form::Whole,
         {{"sneaky/x.txt", "evil"}, {"ok.txt", "ok"}},
         [](const std::string& target, const std::string& outside) {
             fs::create_directory_symlink(outside, target + "/sneaky");
         },
         false,
         "sneaky is a link"},
        {"link to outside planted as the file",
         Form::Whole,
         {{"victim.txt", "evil"}, {"ok.txt", "ok"}},
         [](const std::string& target, const std::string& outside) {
             // The file outside exists and holds "precious", so writing through the link would
             // show as changed content.
             fs::create_symlink(outside + "/victim.txt", target + "/victim.txt");
         },
         false,
         "victim.txt is a link"},
        {"link to outside planted as the temporary file",
         Form::Whole,
         {{"victim.txt", "mine"}, {"ok.txt", "ok"}},
         [](const std::string& target, const std::string& outside) {
             // The one case that succeeds. The entry is written under a temporary name ending in
             // .qmpart first, and a link waiting there must be removed or replaced, not written
             // through.
             fs::create_symlink(outside + "/victim.txt", target + "/victim.txt.qmpart");
         },
         true,
         ""},
        {"link loop planted in the target",
         Form::Whole,
         {{"loop/deeper/x.txt", "x"}, {"ok.txt", "ok"}},
         [](const std::string& target, const std::string&) { fs::create_symlink("loop", target + "/loop"); },
         false,
         "loop is a link"},
        {"two links pointing at each other",
         Form::Whole,
         {{"a/x.txt", "x"}, {"ok.txt", "ok"}},
         [](const std::string& target, const std::string&) {
             // Both targets are relative, so a leads to b and b back to a. Following them never
             // ends, and the links have to be recognized without being resolved.
             fs::create_symlink("b", target + "/a");
             fs::create_symlink("a", target + "/b");
         },
         false,
         "a is a link"},
        {"bomb: 300 MiB of zeros in one entry",
         Form::Whole,
         {{"ok.txt", "ok"}, zipcraft::Zeros("zeros.bin", 300 << 20)},
         noPlant,
         false,
         "refused (it expands"},
        {"bomb: 300 MiB of zeros in 1 MiB entries", Form::Whole,
         [] {
             // The same 300 MiB as in the case before, spread so that no entry expands to more
             // than 1 MiB: the sum has to be caught, not one large entry.
             std::vector<Entry> many{{"ok.txt", "ok"}};
             for (int i = 0; i < 300; ++i) many.push_back(zipcraft::Zeros("z/" + std::to_string(i), 1 << 20));
             return many;
         }(),
         noPlant, false, "archive refused (it expands"},
        {"top folder dropped: parent segment",
         Form::TopFolderDropped,
         {{"../escaped.txt", "evil"}},
         noPlant,
         false,
         "parent-directory segment"},
        {"top folder dropped: parent segment behind a backslash",
         Form::TopFolderDropped,
         {{"..\\escaped.txt", "evil"}},
         noPlant,
         false,
         "parent-directory segment"},
        {"top folder dropped: parent segment as a folder",
         Form::TopFolderDropped,
         {{"../", "", 040755}},
         noPlant,
         false,
         "parent-directory segment"},
        {"top folder dropped: absolute path",
         Form::TopFolderDropped,
         {{"/tmp/qm_top_absolute.txt", "evil"}},
         noPlant,
         false,
         "absolute path"},
        {"top folder dropped: link entry",
         Form::TopFolderDropped,
         {{"pkg/link", "/etc/passwd", 0120777}},
         noPlant,
         false,
         "symbolic link"},
        {"top folder dropped: link planted below it",
         Form::TopFolderDropped,
         {{"pkg/sneaky/x.txt", "evil"}},
         [](const std::string& target, const std::string& outside) {
             // The entry pkg/sneaky/x.txt loses pkg, so the link is planted where the shortened
             // path will pass. Checking the full name against the target would miss it.
             fs::create_directory_symlink(outside, target + "/sneaky");
         },
         false,
         "sneaky is a link"},
    };
    int n = 0;
    // Whole-archive extraction of a large archive writes its files from several
    // threads: each case again with enough other files for that.
    std::vector<Entry> filler;
    // One hundred one-byte files over seven folders, numbered by the remainder, so neighbours in
    // the archive go to different folders.
    for (int i = 0; i < 100; ++i)
        filler.emplace_back("filler/" + std::to_string(i % 7) + "/" + std::to_string(i), "f");
    std::vector<std::pair<Case, bool>> runs;
    for (const auto& c : cases) {
        runs.emplace_back(c, false);
        // Only the fast form is run again with the filler, as it is the one that spreads its files
        // over several threads.
        if (c.form == Form::Whole) runs.emplace_back(c, true);
    }
    // Bound by reference so that the padding goes into the copy held in runs; the table itself is
    // const and stays as it is.
    for (auto& [c, padded] : runs) {
        SCOPED_TRACE(std::string(c.name) + (padded ? ", with 100 other files" : ""));
        if (padded) c.entries.insert(c.entries.end(), filler.begin(), filler.end());
        // The counter rises with every run, padded or not, so no run sees the links or files of an
        // earlier one.
        const std::string root = dir + "case" + std::to_string(++n);
        const std::string target = root + "/target", outside = root + "/outside";
        fs::create_directories(target);
        fs::create_directories(outside);
        // A file worth protecting, under the name that several cases try to reach. Its content is
        // checked after every run, including the one that succeeds.
        std::ofstream(outside + "/victim.txt") << "precious";
        c.plant(target, outside);
        const std::string zip = Archive("crafted" + std::to_string(n) + ".zip", c.entries);
        const size_t said = log->Count(engine::LogLevel::Error, c.message);

        bool ok = false;
        if (c.form == Form::Whole) {
            ok = Extract(zip, target)->ok;
        } else {
            ok = ZipUtil::UnZipSync(zip, target);
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(FilesUnder(outside), std::vector<std::string>{"victim.txt"});
        EXPECT_EQ(Slurp(outside + "/victim.txt"), "precious");
        if (c.ok) {
            EXPECT_EQ(Slurp(target + "/victim.txt"), "mine");
            // If a link were still there, the temporary file would have been written through it or
            // beside it.
            EXPECT_FALSE(fs::is_symlink(target + "/victim.txt.qmpart"));
        } else {
            // Exactly one more line with this text: the refusal must be logged, not repeated, and
            // the filler must not add to it.
            EXPECT_EQ(log->Count(engine::LogLevel::Error, c.message), said + 1);
        }
    }
    EXPECT_FALSE(fs::exists(dir + "escaped.txt"));
    EXPECT_FALSE(fs::exists("/tmp/qm_top_absolute.txt"));
}

// Counts the entries of /proc/self/fd, so it works on Linux only. Reading that folder takes a
// descriptor of its own, which is counted on each call and cancels out when two results are
// compared.
size_t OpenDescriptors() {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// A large archive is written by several threads, each with its own archive
// handle: every file arrives whole, folders are made once each however the
// entries alternate between them (more folders than are kept open), the
// progress still counts files in order, and no descriptor is left open.
TEST_F(ZipUtilTest, ALargeArchiveIsWrittenWholeByThePoolWithItsProgressInOrder) {
    std::vector<Entry> entries{{"data/", "", 040755}};
    std::map<std::string, std::string> expected;
    for (int i = 0; i < 600; ++i) {
        // File i goes to folder i % 150, so each folder gets four files that stand 150 entries
        // apart: files 3, 153, 303 and 453 share folder 3.
        const std::string name = "data/" + std::to_string(i % 150) + "/deep/" + std::to_string(i) + ".bin";
        // The product is taken before the remainder, so sizes run from 1000 to at most 5999: i =
        // 200 gives 7400 % 5000 = 2400 and thus 3400 bytes. The number appended below keeps files
        // of equal size and letter apart.
        std::string data(static_cast<size_t>(1000 + i * 37 % 5000), static_cast<char>('a' + i % 26));
        data += std::to_string(i);
        entries.emplace_back(name, data);
        expected[name] = data;
    }
    const size_t before = OpenDescriptors();
    auto run = Extract(Archive("large.zip", entries), out);
    EXPECT_TRUE(run->ok);
    EXPECT_EQ(FilesUnder(out).size(), expected.size());
    for (const auto& [name, data] : expected) ASSERT_EQ(Slurp(out + "/" + name), data) << name;
    const int all = static_cast<int>(entries.size());
    // 600 files give 600 steps, with a 0 before and a 1 after them: 602 numbers. The divisor is
    // 601 because the folder entry counts as well, so the last file reaches 600/601 and the
    // closing 1 is a number of its own.
    ASSERT_EQ(run->stored.size(), expected.size() + 2);
    EXPECT_EQ(run->stored.front(), 0.0f);
    // Compares floats exactly, which holds as long as the worker divides the same two numbers as
    // floats. A thread reporting out of turn breaks the sequence at k.
    for (size_t k = 1; k <= expected.size(); ++k)
        ASSERT_EQ(run->stored[k], static_cast<float>(k) / static_cast<float>(all)) << k;
    EXPECT_EQ(run->stored.back(), 1.0f);
    EXPECT_EQ(OpenDescriptors(), before);
}

// Where the outcome would depend on which thread comes first (the same name
// twice, a file where another entry needs a folder), the files are written
// one after another in archive order, as a small archive is.
TEST_F(ZipUtilTest, ClashingNamesInALargeArchiveGiveTheOutcomeOfArchiveOrder) {
    struct Case {
        const char* name;
        std::vector<Entry> clash;
        bool ok;
        std::string path, content;  // what stands there afterwards
    };
    // In the first case the later entry wins and the run succeeds. In the second the file c
    // already stands when c/d.txt needs a folder there, so c stays and the run fails.
    const std::vector<Case> cases = {
        {"the same name twice", {{"dup.txt", "first"}, {"dup.txt", "second"}}, true, "dup.txt", "second"},
        {"a file where a folder is needed", {{"c", "file"}, {"c/d.txt", "inside"}}, false, "c", "file"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Entry> entries;
        // The filler makes the archive large enough for the threaded way; without it the clash
        // would be written in order anyway and the test would prove nothing.
        for (int i = 0; i < 100; ++i) entries.emplace_back("many/" + std::to_string(i), "m");
        entries.insert(entries.end(), c.clash.begin(), c.clash.end());
        const std::string target = out + std::to_string(++n);
        auto run = Extract(Archive("clash" + std::to_string(n) + ".zip", entries), target);
        EXPECT_EQ(run->ok, c.ok);
        EXPECT_EQ(Slurp(target + "/" + c.path), c.content);
        EXPECT_EQ(Slurp(target + "/many/99"), "m");
    }
}

// A bomb is refused before its first byte is written, whatever else it holds.
TEST_F(ZipUtilTest, ABombOrAnArchiveOverTheExpansionBoundFailsBeforeWriting) {
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        int64_t bound;  // 0: the default
        const char* message;
    };
    // The second archive holds 3005 bytes against a bound of 2000. Both begin with a harmless
    // first.txt, whose absence afterwards shows that nothing was written before the refusal.
    const std::vector<Case> cases = {
        {"absurd ratio",
         {{"first.txt", "first"}, zipcraft::Zeros("zeros.bin", 64 << 20)},
         0,
         "refused (it expands"},
        {"over the bound",
         {{"first.txt", "first"}, {"big.bin", std::string(3000, 'b')}},
         2000,
         "over the limit of 2000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is not put back between rounds, so a case that uses the default bound has to
        // stand before one that sets its own.
        if (c.bound > 0) engine::Settings::Inst().Set(ZipUtil::MAX_EXPANDED_SETTING, std::to_string(c.bound));
        const std::string zip = Archive("b.zip", c.entries);
        auto run = Extract(zip, out);
        EXPECT_FALSE(run->ok);
        EXPECT_EQ(run->stored, std::vector<float>{0});
        EXPECT_FALSE(ZipUtil::UnZipSync(zip, out));
        EXPECT_TRUE(FilesUnder(out).empty());
        EXPECT_EQ(log->Count(engine::LogLevel::Error, c.message), 2u);  // once per form
    }
    // A few MiB of silence is content, not a bomb; the default bound is 1 GiB.
    engine::Settings::Inst().Set(ZipUtil::MAX_EXPANDED_SETTING, "");
    EXPECT_EQ(ZipUtil::MaxExpandedBytes(), uint64_t(1) << 30);
    // Zeros deflate at nearly the same rate whether there are 4 MiB or 64 MiB of them, so the
    // ratio alone must not decide: the amount has to count too.
    EXPECT_TRUE(
        Extract(Archive("fine.zip", {zipcraft::Zeros("quiet.wav", 4 << 20), {"a.json", "{}"}}), out)->ok);
    EXPECT_EQ(fs::file_size(out + "/quiet.wav"), 4u << 20);
}

TEST_F(ZipUtilTest, ReinstallingAChangedPackageOnANearlyFullDiskIsNotRefused) {
    // A small file system of its own, so that "nearly full" is real.
    const std::string disk = dir + "disk";
    fs::create_directories(disk);
    // Mounting needs rights that many machines do not give a test, so the test is skipped there
    // and not failed.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    struct Unmount {
        std::string path;
        // Runs on each way out, including a failed ASSERT, so the mount does not outlive the test.
        // MNT_DETACH takes it away from the tree even if something on it is still open.
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    // Eight files of 256 KiB, 2 MiB in all, each filled with its own letter: file 3 holds 'd' for
    // fill 'a' and 'n' for 'k'. The fills used below give every file new content in each version.
    auto package = [](char fill) {
        std::vector<Entry> entries;
        for (int i = 0; i < 8; ++i)
            entries.emplace_back("media/" + std::to_string(i) + ".bin",
                                 std::string(256 << 10, char(fill + i)));
        return entries;
    };
    const std::string target = disk + "/story";
    ASSERT_TRUE(Extract(Archive("v1.zip", package('a')), target)->ok);
    {
        std::ofstream filler(disk + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        // Stops at 600 KiB free or when a write fails. Without the flush the last blocks would sit
        // in the stream's buffer and not show in the free space.
        while (filler && fs::space(disk).available > (600u << 10)) {
            filler.write(block.data(), block.size());
            filler.flush();
        }
    }
    ASSERT_LT(fs::space(disk).available, 1u << 20) << "less free space than the 2 MiB package";

    // The free 600 KiB have room for a new 256 KiB file beside its old copy but not for all 2 MiB
    // at once. Counting the whole package as new data would refuse it.
    EXPECT_TRUE(Extract(Archive("v2.zip", package('k')), target)->ok);
    EXPECT_EQ(Slurp(target + "/media/3.bin"), std::string(256 << 10, 'k' + 3));

    // Files that are really added still have to fit.
    auto grown = package('q');
    // The added file takes 1 MiB, more than is free, and replaces nothing that could make up for
    // it.
    grown.emplace_back("media/extra.bin", std::string(1 << 20, 'x'));
    EXPECT_FALSE(Extract(Archive("v3.zip", grown), target)->ok);
    EXPECT_FALSE(fs::exists(target + "/media/extra.bin"));
    // Still the content of the second version: the third was refused before it replaced a single
    // file.
    EXPECT_EQ(Slurp(target + "/media/3.bin"), std::string(256 << 10, 'k' + 3));
    // Only the third run may have complained about space; a second line would mean that the
    // replacement was refused as well.
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "are free"), 1u);
}

TEST_F(ZipUtilTest, ACorruptEntryLeavesNoFileUnderItsName) {
    std::string bytes = zipcraft::Build({{"a.txt", "alpha"}, {"b.txt", "bravo bravo bravo"}});
    // The text is found only where it stands uncompressed in the archive, and its first occurrence
    // is in the data of b.txt, as no name contains it.
    auto at = bytes.find("bravo");
    bytes[at + 3] ^= 0x55;  // the stored data no longer matches its CRC
    std::string path = dir + "corrupt.zip";
    zipcraft::Write(path, bytes);
    auto run = Extract(path, out);
    EXPECT_FALSE(run->ok);
    // The damage shows only once the whole entry has been read, so the bytes must not have gone to
    // b.txt directly, and the temporary file must be gone too.
    EXPECT_EQ(FilesUnder(out), std::vector<std::string>{"a.txt"});
}

TEST_F(ZipUtilTest, AnEntryLongerThanAnnouncedIsRefused) {
    // Twelve bytes with an announced size of 4. The checks made before writing rely on announced
    // sizes, so an entry that yields more has to be stopped while it is extracted.
    auto run = Extract(Archive("liar.zip", {{"liar.txt", "twelve bytes", 0100644, 4}}), out);
    EXPECT_FALSE(run->ok);
    EXPECT_TRUE(FilesUnder(out).empty());
}

TEST_F(ZipUtilTest, UnZipDropsTheTopFolder) {
    auto zip = Archive(
        "s.zip", {{"pkg/", "", 040755}, {"pkg/config/a.json", "A"}, {"pkg/b.json", "B"}, {"solo.txt", "S"}});
    // The first folder of a name is dropped, whatever it is called; solo.txt has none and keeps
    // its name. The entry pkg/ has nothing left after that and creates nothing.
    EXPECT_TRUE(ZipUtil::UnZipSync(zip, out));
    EXPECT_EQ(FilesUnder(out), (std::vector<std::string>{"b.json", "config/a.json", "solo.txt"}));

    std::ifstream in(zip, std::ios::binary);
    auto streamed = ZipUtil::UnZip(in, out + "2");
    EXPECT_TRUE(streamed.Ok());
    EXPECT_EQ(FilesUnder(out + "2"), FilesUnder(out));

    auto raw = zipcraft::Build({{"p/x.txt", "X"}});
    EXPECT_TRUE(
        ZipUtil::UnZip(std::optional<ZipUtil::Bytes>(ZipUtil::Bytes(raw.begin(), raw.end())), out + "3"));
    EXPECT_EQ(Slurp(out + "3/x.txt"), "X");
    // No bytes at all, as opposed to an empty vector, is a failure as well.
    EXPECT_FALSE(ZipUtil::UnZip(std::optional<ZipUtil::Bytes>(), out + "4"));
}

// A stream that can only be read forward, as from a pipe.
class ForwardOnlyBuffer : public std::streambuf {
public:
    explicit ForwardOnlyBuffer(std::string data) : data_(std::move(data)) {}

protected:
    int_type underflow() override {
        if (at_ >= data_.size()) return traits_type::eof();
        // The get area set below points into chunk_, so the chunk must be a member that lives
        // until the next underflow replaces it. Pieces of 1000 bytes make a reader cope with data
        // arriving in parts.
        chunk_ = data_.substr(at_, 1000);
        at_ += chunk_.size();
        setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
        // to_int_type keeps a byte of 0xFF from being taken for the end of the stream, which
        // matters because archives hold arbitrary bytes.
        return traits_type::to_int_type(chunk_[0]);
    }

private:
    std::string data_, chunk_;
    size_t at_ = 0;
};

// The stream forms read the archive where libzip needs it instead of into one
// string (a 500 MiB archive held whole); a stream that cannot seek is copied
// to a temporary file first. Either way the archive starts where the stream
// stands, as when it was read to its end.
TEST_F(ZipUtilTest, StreamFormsReadTheArchiveFromWhereTheStreamStands) {
    std::string big(3 << 20, '\0');
    // The values repeat only every 251 bytes, which divides no usual block size, so a block that
    // is lost, doubled or misplaced shows up in the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7919 % 251);
    const std::string raw =
        zipcraft::Build({{"pkg/config/a.json", "A"}, {"pkg/big.bin", big}, {"pkg/b.json", "B"}});
    struct Case {
        const char* name;
        std::function<std::shared_ptr<std::istream>()> open;
    };
    // An istream does not own its buffer, so the buffer is held here until the loop is over. It
    // can be read only once, which is enough as a single case uses it.
    auto buffer = std::make_shared<ForwardOnlyBuffer>("skipped" + raw);
    const std::vector<Case> cases = {
        {"seekable", [&] { return std::make_shared<std::istringstream>(raw); }},
        {"seekable, read past a prefix",
         [&] {
             auto in = std::make_shared<std::istringstream>("prefix" + raw);
             // The lengths match the words put in front: 6 for "prefix", 7 for "skipped". A form
             // that rewound to the start would find text before the archive.
             in->ignore(6);
             return in;
         }},
        {"forward only, read past a prefix",
         [&] {
             auto in = std::shared_ptr<std::istream>(new std::istream(buffer.get()));
             in->ignore(7);
             return in;
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = out + "s" + std::to_string(++n);
        auto in = c.open();
        auto result = ZipUtil::UnZip(*in, target);
        ASSERT_TRUE(result.Ok()) << result.Err().message;
        EXPECT_EQ(FilesUnder(target), (std::vector<std::string>{"b.json", "big.bin", "config/a.json"}));
        EXPECT_EQ(Slurp(target + "/big.bin"), big);
    }
    std::optional<engine::Status> delivered;
    // The stream is handed over as a shared pointer, so it stays alive while the worker reads from
    // it after this call has returned.
    ZipUtil::UnZipAsync(std::make_shared<std::istringstream>(raw), out + "async", {},
                        [&](engine::Status s) { delivered = s; });
    ASSERT_TRUE(Pump([&] { return delivered.has_value(); }));
    EXPECT_TRUE(delivered->Ok());
    EXPECT_EQ(Slurp(out + "async/big.bin"), big);
}

TEST_F(ZipUtilTest, UnZipStopsAtAHostileEntryAndACorruptArchiveIsAFailure) {
    auto zip = Archive("h.zip", {{"p/a.txt", "a"}, {"p/../../evil.txt", "e"}, {"p/z.txt", "z"}});
    EXPECT_FALSE(ZipUtil::UnZipSync(zip, out));
    // z.txt comes after the hostile entry and is missing, while a.txt from before it stays: the
    // run ends at the entry and does not undo what it wrote.
    EXPECT_EQ(FilesUnder(out), std::vector<std::string>{"a.txt"});
    EXPECT_FALSE(fs::exists(dir + "evil.txt"));

    std::istringstream junk("not an archive");
    auto result = ZipUtil::UnZip(junk, out + "j");
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(ZipUtil::UnZipSync(dir + "missing.zip", out));
    EXPECT_FALSE(ZipUtil::UnZipSync("", out));
}

// An entry that cannot be written made the stream forms answer "no error,
// but false", which read as success wherever the answer was tested as a whole.
TEST_F(ZipUtilTest, AStreamExtractionThatCouldNotWriteAFileReadsAsAFailure) {
    auto zip = Archive("h.zip", {{"p/a.txt", "a"}, {"p/../../evil.txt", "e"}, {"p/z.txt", "z"}});
    std::ifstream in(zip, std::ios::binary);
    auto result = ZipUtil::UnZip(in, out);
    // Tested as a whole and through Ok(), because callers use both ways and the two must agree.
    EXPECT_FALSE(result);
    ASSERT_FALSE(result.Ok());
    EXPECT_NE(result.Err().message.find("evil.txt"), std::string::npos) << result.Err().message;

    std::optional<engine::Status> delivered;
    ZipUtil::UnZipAsync(std::make_shared<std::ifstream>(zip, std::ios::binary), out + "2", {},
                        [&](engine::Status status) { delivered = std::move(status); });
    ASSERT_TRUE(Pump([&] { return delivered.has_value(); }));
    EXPECT_FALSE(*delivered);
    EXPECT_EQ(FilesUnder(out + "2"), std::vector<std::string>{"a.txt"});
}

TEST_F(ZipUtilTest, UnZipAsyncReportsRisingProgressAndItsOutcomeOnTheMainThread) {
    auto zip =
        Archive("a.zip", {{"p/one.bin", std::string(5000, '1')}, {"p/two.bin", std::string(3000, '2')}});
    std::vector<float> progress;
    std::optional<bool> outcome;
    std::vector<float> stored;
    {
        // The recorder lives in a block of its own and is read before the block ends, so it takes
        // in nothing from the second extraction below.
        qmtest::StoredProgress recorder;
        ZipUtil::UnZipAsync(
            zip, out, [&](bool ok) { outcome = ok; }, [&](float p) { progress.push_back(p); });
        ASSERT_TRUE(Pump([&] { return outcome.has_value(); }));
        stored = recorder.Values();
    }
    EXPECT_TRUE(*outcome);
    // At least one number between the 0 and the 1. The exact steps are left open here; they need
    // only rise.
    ASSERT_GE(stored.size(), 3u);
    EXPECT_EQ(stored.front(), 0.0f);
    EXPECT_EQ(stored.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end()));
    EXPECT_TRUE(qmtest::IsHandOverOf(progress, stored));
    EXPECT_EQ(Slurp(out + "/two.bin"), std::string(3000, '2'));

    std::optional<bool> missing;
    ZipUtil::UnZipAsync(dir + "none.zip", out, [&](bool ok) { missing = ok; });
    // Even a failure known at once, such as a missing file, must wait for a later frame and not
    // call the handler from inside UnZipAsync.
    EXPECT_FALSE(missing.has_value());
    ASSERT_TRUE(Pump([&] { return missing.has_value(); }));
    EXPECT_FALSE(*missing);
}

// The handlers used to be called on the extraction's worker, where anything
// they touched raced the main thread.
TEST_F(ZipUtilTest, ExtractionProgressIsHandedOverOnTheMainThreadBeforeTheOutcome) {
    const auto mainThread = std::this_thread::get_id();
    auto zip = Archive("m.zip", {{"p/a.bin", std::string(4000, 'a')}, {"p/b.bin", "b"}, {"p/c.bin", "c"}});
    struct Seen {
        int offMain = 0;
        int afterOutcome = 0;
        bool ended = false;
    };
    // Returns a handler that keeps a reference to seen, so the Seen objects must outlive the
    // extractions. The thread id is copied, as it is compared on whichever thread makes the call.
    auto progressInto = [mainThread](Seen& seen) {
        return [&seen, mainThread](float) {
            if (std::this_thread::get_id() != mainThread) ++seen.offMain;
            if (seen.ended) ++seen.afterOutcome;
        };
    };
    Seen fast, stream;
    // Both forms run at the same time on the same archive, into different folders, so neither may
    // disturb the hand-over of the other.
    ZipUtil::FastUnZipAsync(
        zip, out, [&](bool, const std::string&) { fast.ended = true; }, progressInto(fast));
    ZipUtil::UnZipAsync(
        zip, out + "2", [&](bool) { stream.ended = true; }, progressInto(stream));
    ASSERT_TRUE(Pump([&] { return fast.ended && stream.ended; }));
    // Progress that was still queued when the outcome came would be delivered in these frames and
    // be counted in afterOutcome.
    engine::RunFrames(2);
    for (const Seen* seen : {&fast, &stream}) {
        EXPECT_EQ(seen->offMain, 0);
        EXPECT_EQ(seen->afterOutcome, 0);
    }
}

TEST_F(ZipUtilTest, EntryCountIncludesDirectories) {
    auto zip = Archive("n.zip", {{"d/", "", 040755}, {"d/a", "a"}, {"b", "b"}});
    auto count = ZipUtil::EntryCount(zip);
    ASSERT_TRUE(count.Ok());
    EXPECT_EQ(count.Value(), 3);
    EXPECT_FALSE(ZipUtil::EntryCount(dir + "none.zip").Ok());
}

// Reads the names with libzip itself, so that the writers are not judged by ZipUtil's own reader.
// An archive that cannot be opened gives an empty list, which fails the comparisons below. The
// names are sorted, so the order in the archive does not matter to the tests.
std::vector<std::string> EntryNames(const std::string& archive) {
    std::vector<std::string> names;
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!za) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names.push_back(zip_get_name(za, i, 0));
    // Closes the archive without writing anything back.
    zip_discard(za);
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ZipUtilTest, WritersNameEntriesAsDocumented) {
    fs::create_directories(dir + "src/sub");
    std::ofstream(dir + "src/top.txt") << "top";
    std::ofstream(dir + "src/sub/low.txt") << "low";

    // ZipDir adds the .zip ending to the target and stores bare file names without folders:
    // sub/low.txt becomes low.txt.
    ASSERT_TRUE(ZipUtil::ZipDir(dir + "src", dir + "flat"));
    EXPECT_EQ(EntryNames(dir + "flat.zip"), (std::vector<std::string>{"low.txt", "top.txt"}));

    EXPECT_FALSE(ZipUtil::ZipFile(dir + "src/none.txt", dir + "x.zip", 6));
    // The source exists here; what fails is a target without a folder part.
    EXPECT_FALSE(ZipUtil::ZipFile(dir + "src/top.txt", "no-directory.zip", 6));

    ASSERT_TRUE(ZipUtil::ZipFile(dir + "src/sub/low.txt", dir + "one.zip"));
    EXPECT_EQ(EntryNames(dir + "one.zip"), std::vector<std::string>{"low.txt"});

    // Unlike ZipDir, this keeps the structure under the folder's own name and writes entries for
    // the folders too. A file passed by itself goes to the top level, so top.txt is stored twice
    // under different names.
    ASSERT_TRUE(ZipUtil::ZipManyFilesOrDictorys({dir + "src", dir + "src/top.txt"}, dir + "many.zip"));
    EXPECT_EQ(EntryNames(dir + "many.zip"),
              (std::vector<std::string>{"src/", "src/sub/", "src/sub/low.txt", "src/top.txt", "top.txt"}));
    // Dropping src/ sends src/top.txt and top.txt to the same place, and the extraction must
    // accept that.
    EXPECT_TRUE(ZipUtil::UnZipSync(dir + "many.zip", out));
    EXPECT_EQ(Slurp(out + "/sub/low.txt"), "low");

    auto files = ZipUtil::GetAllFies(dir + "src");
    ASSERT_TRUE(files.Ok());
    EXPECT_EQ(files.Value().size(), 2u);
    EXPECT_FALSE(ZipUtil::GetAllFies(dir + "nothing").Ok());

    // Without a name the archive goes beside the file.
    ASSERT_TRUE(ZipUtil::ZipFile(dir + "src/top.txt", "", 6));
    EXPECT_EQ(EntryNames(dir + "src/top.zip"), std::vector<std::string>{"top.txt"});
}

TEST_F(ZipUtilTest, APasswordProtectedArchiveNeedsItsPassword) {
    fs::create_directories(dir + "secret");
    std::ofstream(dir + "secret/note.txt") << "hidden text";
    ASSERT_TRUE(ZipUtil::ZipManyFilesOrDictorys({dir + "secret"}, dir + "locked.zip", "open sesame"));
    EXPECT_FALSE(ZipUtil::UnZipSync(dir + "locked.zip", out + "wrong", "not it"));
    // A wrong password must leave no file behind, not even an empty one. The entry is
    // secret/note.txt, and secret/ is dropped on the way out.
    EXPECT_FALSE(fs::exists(out + "wrong/note.txt"));
    EXPECT_TRUE(ZipUtil::UnZipSync(dir + "locked.zip", out + "right", "open sesame"));
    EXPECT_EQ(Slurp(out + "right/note.txt"), "hidden text");
}

}  // namespace

// A package of 0 bytes is a failed download, not an archive without entries:
// the file form always failed on it, while every other form read it as empty
// and reported success.
TEST_F(ZipUtilTest, AnArchiveOfZeroBytesFailsInEveryForm) {
    const std::string empty = dir + "zero.zip";
    zipcraft::Write(empty, "");
    ASSERT_EQ(fs::file_size(empty), 0u);
    struct Form {
        const char* name;
        std::function<bool(const std::string& target)> extract;
    };
    // Turns an asynchronous form into a plain answer: start gets a place for the outcome, and
    // frames are pumped until it is filled. If it never is, the answer is true, which the caller's
    // EXPECT_FALSE reports as a failure as well.
    auto pumped = [this](auto start) {
        std::optional<bool> outcome;
        start(outcome);
        EXPECT_TRUE(Pump([&] { return outcome.has_value(); }));
        return outcome.value_or(true);
    };
    const std::vector<Form> forms = {
        {"FastUnZipAsync", [&](const std::string& target) { return Extract(empty, target)->ok; }},
        {"UnZipAsync from a path",
         [&](const std::string& target) {
             return pumped([&](std::optional<bool>& outcome) {
                 ZipUtil::UnZipAsync(empty, target, [&outcome](bool ok) { outcome = ok; });
             });
         }},
        {"UnZipAsync from a stream",
         [&](const std::string& target) {
             return pumped([&](std::optional<bool>& outcome) {
                 ZipUtil::UnZipAsync(std::make_shared<std::ifstream>(empty, std::ios::binary), target, {},
                                     [&outcome](engine::Status s) { outcome = s.Ok(); });
             });
         }},
        {"UnZipSync", [&](const std::string& target) { return ZipUtil::UnZipSync(empty, target); }},
        {"UnZip from a stream",
         [&](const std::string& target) {
             std::ifstream in(empty, std::ios::binary);
             return ZipUtil::UnZip(in, target).Ok();
         }},
        {"UnZip from a stream that cannot seek",
         [&](const std::string& target) {
             ForwardOnlyBuffer buffer("");
             std::istream in(&buffer);
             return ZipUtil::UnZip(in, target).Ok();
         }},
        {"UnZip from bytes",
         [&](const std::string& target) {
             return ZipUtil::UnZip(std::optional<ZipUtil::Bytes>(ZipUtil::Bytes{}), target);
         }},
    };
    // Made by the same builder as the other archives: it has no entries but does have the end
    // record, which sets it apart from the zero bytes.
    const std::string noEntries = Archive("none.zip", {});
    int n = 0;
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        EXPECT_FALSE(form.extract(out + std::to_string(++n)));
        EXPECT_TRUE(FilesUnder(out + std::to_string(n)).empty());
    }
    // An archive without entries is still a good one.
    EXPECT_TRUE(ZipUtil::UnZipSync(noEntries, out + "e"));
    const std::string raw = Slurp(noEntries);
    EXPECT_TRUE(
        ZipUtil::UnZip(std::optional<ZipUtil::Bytes>(ZipUtil::Bytes(raw.begin(), raw.end())), out + "z"));
}

// 4 MiB that deflate to about 1/190th, as ordinary pictures never do but a bomb's entries may.
std::string SparseBytes() {
    std::string data(4 << 20, '\0');
    for (size_t i = 0; i < data.size(); i += 700)
        data[i] = static_cast<char>(((i * 2654435761u) >> 24) & 0xFF);
    return data;
}

struct OverlapCase {
    const char* name;
    std::function<std::string()> bytes;
    const char* why;  // the start of the refusal's text
};

// Takes over the fixture of ZipUtilTest for its folder, log and Extract; the archive and the
// expected reason come from the parameter.
class OverlappingZipTest : public ZipUtilTest, public ::testing::WithParamInterface<OverlapCase> {};

// 250 central records pointing at one 4 MiB entry wrote 1,000 MiB out of an
// archive of some 30 KB: each entry alone looks harmless and the declared
// compressed sizes were summed as if they were all there. Entries that share
// bytes are refused in every form before anything is written.
TEST_P(OverlappingZipTest, EntriesThatShareBytesOfTheArchiveAreRefusedBeforeWriting) {
    const std::string raw = GetParam().bytes();
    const std::string zip = dir + "overlap.zip";
    zipcraft::Write(zip, raw);
    std::vector<std::string> why;
    auto run = Extract(zip, out);
    EXPECT_FALSE(run->ok);
    {
        // The log can be written from other threads, so its lines are read under its mutex. The
        // block releases it before the next extraction starts logging.
        std::lock_guard lock(log->mutex);
        for (const auto& [level, text] : log->lines)
            if (text.find("[ZipUtility.UnZip]: ") != std::string::npos) why.push_back(text);
    }
    // One line only: the whole archive is refused once, not entry by entry. It also makes sure
    // that why[0] below exists.
    ASSERT_EQ(why.size(), 1u);
    EXPECT_NE(why[0].find(GetParam().why), std::string::npos) << why[0];
    EXPECT_TRUE(FilesUnder(out).empty());

    EXPECT_FALSE(ZipUtil::UnZipSync(zip, out + "s"));
    std::istringstream stream(raw);
    auto streamed = ZipUtil::UnZip(stream, out + "t");
    ASSERT_FALSE(streamed.Ok());
    // The stream form must give the same reason in its status that the fast form gives in the log.
    EXPECT_NE(streamed.Err().message.find(GetParam().why), std::string::npos) << streamed.Err().message;
    EXPECT_FALSE(
        ZipUtil::UnZip(std::optional<ZipUtil::Bytes>(ZipUtil::Bytes(raw.begin(), raw.end())), out + "b"));
    for (const char* target : {"s", "t", "b"}) EXPECT_TRUE(FilesUnder(out + target).empty()) << target;
}

INSTANTIATE_TEST_SUITE_P(
    Bombs, OverlappingZipTest,
    ::testing::Values(OverlapCase{"TwoHundredFiftyRecordsAtOneEntry",
                                  [] {
                                      const std::string data = SparseBytes();
                                      // 250 times 4 MiB is 1000 MiB, just under the default
                                      // expansion bound of 1024 MiB, so the bound does not catch
                                      // this archive either.
                                      const std::string raw = zipcraft::SharedEntryBomb(data, 250);
                                      // Each entry passes on its own: its ratio stays under the bomb ratio.
                                      const double ratio =
                                          double(data.size()) / double(zipcraft::Deflate(data).size());
                                      EXPECT_GT(ratio, 150);
                                      EXPECT_LT(ratio, 200);
                                      return raw;
                                  },
                                  "compressed bytes in an archive of"},
                      OverlapCase{"AnEntryInsideAnother", [] { return zipcraft::NestedEntry(); },
                                  "overlapping entries"},
                      OverlapCase{"ARecordPointingIntoTheCentralDirectory",
                                  [] {
                                      // The second record's local header is the first record's central one,
                                      // read as such.
                                      zipcraft::Record a{"a.txt", 0, zipcraft::Crc32("aaaa"), 4, 4, 0};
                                      const std::string body = zipcraft::LocalHeader(a) + "aaaa";
                                      zipcraft::Record b = a;
                                      b.name = "b.txt";
                                      // The body holds one stored entry, so its length is the
                                      // offset at which the central directory begins. The
                                      // signature found there is that of a central record, not of
                                      // a local header.
                                      b.offset = static_cast<uint32_t>(body.size());
                                      return zipcraft::Assemble(body, {a, b});
                                  },
                                  "no local header"}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return info.param.name; });
