/*
 * Checks FileUtil's and PathUtil's file operations against a real directory tree under the
 * fixture's data directory. Most tests set up their files with plain standard streams, call one
 * FileUtil operation and then look at the disk again through streams or std::filesystem, so a
 * fault in FileUtil's own reading cannot hide a fault in its writing. Table-driven tests give each
 * case its own path or rebuild the tree, so cases do not affect each other. Operations that answer
 * on a later frame are started first, and their results are looked at only after the test has
 * pumped or run the engine's frames.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "storage/FileUtil.h"
#include "storage/FilesTestSupport.h"
#include "storage/PathUtil.h"

namespace fs = std::filesystem;

namespace {

class FileUtilTest : public filestest::DataDirTest {
protected:
    // The relative path is appended as it stands, so this relies on DataPath() ending in a slash,
    // which the first test pins down.
    std::string Path(const std::string& rel) { return PathUtil::DataPath() + rel; }
    // Creates missing parent folders and replaces an existing file, byte for byte, without going
    // through FileUtil.
    static void Raw(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Returns the bytes undecoded, whereas ReadFile interprets byte order marks. A file that
    // cannot be opened gives an empty string, so absence has to be checked with fs::exists.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(FileUtilTest, DataPathFollowsTheEngineDataDirectoryWithAFinalSlash) {
    EXPECT_EQ(PathUtil::DataPath(), root + "/data/");
    EXPECT_EQ(PathUtil::AppPath(), PathUtil::DataPath());
}

TEST_F(FileUtilTest, MissingFilesReadEmptyAndCreateNothing) {
    std::string path = Path("nowhere/file.txt");
    EXPECT_EQ(FileUtil::ReadFile(path), "");
    EXPECT_EQ(FileUtil::FileLength(path), 0);
    EXPECT_FALSE(FileUtil::ReadBytes(path).has_value());
    EXPECT_FALSE(FileUtil::HasFile(path));
    // Deleting what is not there must be harmless, and after all these calls even the parent
    // folder must still be absent.
    FileUtil::DeleteFile(path);
    FileUtil::DeleteDirectory(Path("nowhere"));
    EXPECT_FALSE(fs::exists(Path("nowhere")));
}

TEST_F(FileUtilTest, WriteFileCreatesDirectoriesReplacesAndLeavesNoTemporaryFile) {
    std::string path = Path("a/b/c/story.json");
    ASSERT_TRUE(FileUtil::WriteFile(path, "first version, longer"));
    ASSERT_TRUE(FileUtil::WriteFile(path, "second"));
    EXPECT_EQ(FileUtil::ReadFile(path), "second");
    // The second text is shorter than the first on purpose: tail bytes left over from the longer
    // version would show up here as a length above 6.
    EXPECT_EQ(FileUtil::FileLength(path), 6);
    int entries = 0;
    // Counts every entry in the folder, so a temporary file left beside the target would make this
    // 2.
    for ([[maybe_unused]] auto& e : fs::directory_iterator(Path("a/b/c"))) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(FileUtilTest, AWriteThatCannotLandKeepsTheOldFile) {
    std::string path = Path("keep/name.txt");
    ASSERT_TRUE(FileUtil::WriteFile(path, "old"));
    // A directory where the parent should be: nothing can be created there.
    Raw(Path("blocked"), "a file, not a directory");
    EXPECT_FALSE(FileUtil::WriteFile(Path("blocked/x.txt"), "new"));
    // A bare file name is refused outright instead of landing in the process's working directory.
    EXPECT_FALSE(FileUtil::WriteFile("no-directory-part.txt", "new"));
    EXPECT_EQ(FileUtil::ReadFile(path), "old");
}

TEST_F(FileUtilTest, ReadFileHonoursByteOrderMarks) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // "hé€😀" in each encoding.
    const std::string utf8 = "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    // The wide encodings contain zero bytes, so their lengths are passed explicitly: 2 for the
    // mark plus 2+2+2+4 makes 12 in UTF-16, where the emoji takes a surrogate pair, and 4 plus
    // four times 4 makes 20 in UTF-32. The UTF-32LE mark begins with the same FF FE as the
    // UTF-16LE one, so a reader has to rule out the longer mark first.
    const Case cases[] = {
        {"plain utf-8", utf8},
        {"utf-8 bom", "\xEF\xBB\xBF" + utf8},
        {"utf-16le", std::string("\xFF\xFE"
                                 "h\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE",
                                 12)},
        {"utf-16be", std::string("\xFE\xFF"
                                 "\0h\0\xE9\x20\xAC\xD8\x3D\xDE\x00",
                                 12)},
        {"utf-32le", std::string("\xFF\xFE\0\0"
                                 "h\0\0\0\xE9\0\0\0\xAC\x20\0\0\x00\xF6\x01\0",
                                 20)},
        {"utf-32be", std::string("\0\0\xFE\xFF"
                                 "\0\0\0h\0\0\0\xE9\0\0\x20\xAC\0\x01\xF6\x00",
                                 20)},
    };
    for (const auto& c : cases) {
        std::string path = Path(std::string("bom/") + c.name);
        Raw(path, c.bytes);
        // The expected text carries no mark, so the mark itself must be stripped as well as the
        // rest converted to UTF-8.
        EXPECT_EQ(FileUtil::ReadFile(path), utf8) << c.name;
    }
}

TEST_F(FileUtilTest, ClearDirectoryLeavesTheSameEmptyDirectoryWithOrWithoutSlash) {
    for (std::string suffix : {"", "/"}) {
        std::string dir = Path("cache");
        Raw(dir + "/old/file.bin", "x");
        FileUtil::ClearDirectory(dir + suffix);
        // Asserted rather than expected, because fs::is_empty throws on a directory that does not
        // exist.
        ASSERT_TRUE(fs::is_directory(dir)) << "suffix '" << suffix << "'";
        EXPECT_TRUE(fs::is_empty(dir)) << "suffix '" << suffix << "'";
    }
}

TEST_F(FileUtilTest, CreateDirectoryCreatesTheParentOfThePathGiven) {
    // Whatever follows the last slash counts as a file name: "books/novel_7" creates only "books",
    // while the trailing slash below makes "novel_7" a directory too.
    EXPECT_TRUE(FileUtil::CreateDirectory(Path("books/novel_7")));
    EXPECT_TRUE(fs::is_directory(Path("books")));
    EXPECT_FALSE(fs::exists(Path("books/novel_7")));
    EXPECT_TRUE(FileUtil::CreateDirectory(Path("books/novel_7/")));
    EXPECT_TRUE(fs::is_directory(Path("books/novel_7")));
}

TEST_F(FileUtilTest, WriteFileStreamsNeverGrowsPastTheGivenLength) {
    struct Case {
        const char* name;
        int present;  // bytes already in the file; -1: no file
        // Limit on the whole file, including the bytes already present, not on what this call
        // adds.
        int64_t lenght;
        std::vector<int> fragments;
        int64_t expectedLength;
    };
    // In the first case 100 bytes are present and the limit is 150, so the 30-byte fragment fits
    // whole and only 20 of the next 40 are written. A present value of 0 starts from an existing
    // empty file, unlike -1.
    const Case cases[] = {
        {"cut inside the second fragment", 100, 150, {30, 40}, 150},
        {"already complete", 100, 100, {30, 40}, 100},
        {"everything fits", 10, 100, {30, 40}, 80},
        {"missing file is created", -1, 50, {30, 40}, 50},
        {"later fragments skipped once full", 0, 30, {30, 40, 5}, 30},
    };
    for (const auto& c : cases) {
        std::string path = Path(std::string("dl/") + c.name + ".temp");
        std::string expected;
        if (c.present >= 0) {
            expected.assign(static_cast<size_t>(c.present), 'p');
            Raw(path, expected);
        }
        std::vector<FileUtil::Bytes> fragments;
        // Each fragment gets its own letter, so fragments swapped, repeated or cut in the wrong
        // place change the content even when the length is right.
        char fill = 'a';
        for (int size : c.fragments) {
            fragments.emplace_back(static_cast<size_t>(size), static_cast<uint8_t>(fill));
            expected += std::string(static_cast<size_t>(size), fill++);
        }
        // Builds the uncut result first and trims it here; with 10 present and a limit of 100 the
        // sum is already 80 and nothing is cut.
        expected.resize(static_cast<size_t>(c.expectedLength));
        // A file that is already full counts as success, although nothing is written.
        ASSERT_TRUE(FileUtil::WriteFileStreams(path, fragments, c.lenght)) << c.name;
        EXPECT_EQ(FileUtil::FileLength(path), c.expectedLength) << c.name;
        EXPECT_EQ(Slurp(path), expected) << c.name;
    }
}

TEST_F(FileUtilTest, WriteFileStreamsTakesTextFragmentsToo) {
    std::string path = Path("dl/text.temp");
    ASSERT_TRUE(FileUtil::WriteFileStreams(path, std::vector<std::string>{"abc", "defg"}, 5));
    EXPECT_EQ(Slurp(path), "abcde");
    // The single-fragment call takes no limit and appends, so the file grows past the 5 bytes
    // allowed above.
    ASSERT_TRUE(FileUtil::WriteFileStream(path, FileUtil::Bytes{'x', 'y'}));
    EXPECT_EQ(Slurp(path), "abcdexy");
}

TEST_F(FileUtilTest, RenameReplacesTheTargetAndAMissingSourceIsNoFailure) {
    Raw(Path("r/a"), "A");
    Raw(Path("r/b"), "B");
    EXPECT_TRUE(FileUtil::RenameFile(Path("r/a"), Path("r/b")));
    EXPECT_EQ(Slurp(Path("r/b")), "A");
    EXPECT_FALSE(fs::exists(Path("r/a")));
    // Returns true without creating the target, so success does not prove that the target exists.
    EXPECT_TRUE(FileUtil::RenameFile(Path("r/missing"), Path("r/c")));
    EXPECT_FALSE(fs::exists(Path("r/c")));
}

TEST_F(FileUtilTest, CopyFileReplacesOnlyWithOverwrite) {
    Raw(Path("c/src"), "new");
    Raw(Path("c/dst"), "old");
    EXPECT_FALSE(FileUtil::CopyFile(Path("c/src"), Path("c/dst"), false));
    EXPECT_EQ(Slurp(Path("c/dst")), "old");
    EXPECT_TRUE(FileUtil::CopyFile(Path("c/src"), Path("c/dst"), true));
    EXPECT_EQ(Slurp(Path("c/dst")), "new");
}

TEST_F(FileUtilTest, WriteAllLinesNeedsAnExistingDirectory) {
    // Unlike WriteFile, this does not create the missing parent folder.
    EXPECT_FALSE(FileUtil::WriteAllLines(Path("none/lines.txt"), {"a"}));
    fs::create_directories(Path("some"));
    EXPECT_TRUE(FileUtil::WriteAllLines(Path("some/lines.txt"), {"a", "b"}));
    EXPECT_EQ(Slurp(Path("some/lines.txt")), "a\nb\n");
}

TEST_F(FileUtilTest, DeletingBySuffixOrPatternHonoursRecursion) {
    struct Case {
        const char* name;
        bool pattern;
        const char* match;
        bool recursion;
        std::vector<std::string> left;
    };
    // In the patterns "?" stands for one character and "*" for a run of them: "?.*g" matches both
    // a.jpg and b.png, but without recursion the files in "sub" stay.
    const Case cases[] = {
        {"suffix, top only", false, ".png", false, {"a.jpg", "sub/c.png", "sub/d.jpg"}},
        {"suffix, recursive", false, ".png", true, {"a.jpg", "sub/d.jpg"}},
        {"pattern, top only", true, "?.*g", false, {"sub/c.png", "sub/d.jpg"}},
        {"pattern, recursive", true, "*.jp?", true, {"b.png", "sub/c.png"}},
    };
    for (const auto& c : cases) {
        std::string dir = Path(std::string("del/") + c.name);
        for (auto name : {"a.jpg", "b.png", "sub/c.png", "sub/d.jpg"}) Raw(dir + "/" + name, "x");
        if (c.pattern)
            FileUtil::DeleteSomeKindFiles(dir, c.match, c.recursion);
        else
            FileUtil::DeleteFilesEndsWith(dir, c.match, c.recursion);
        std::vector<std::string> left;
        for (auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) left.push_back(fs::relative(e.path(), dir).string());
        // Directory iteration has no specified order, so the names are sorted to match the tables,
        // which are written in sorted order.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << c.name;
    }
}

TEST_F(FileUtilTest, SuffixOperationsOnAMissingDirectoryCreateItEmpty) {
    FileUtil::DeleteFilesEndsWith(Path("fresh1"), ".png");
    EXPECT_TRUE(fs::is_directory(Path("fresh1")));
    // Merely asking for the size also creates the missing directory.
    EXPECT_EQ(FileUtil::GetFilesSizeEndsWith(Path("fresh2"), ".png"), 0);
    EXPECT_TRUE(fs::is_directory(Path("fresh2")));
}

TEST_F(FileUtilTest, GetFilesSizeEndsWithCountsOnlyTheTopLevel) {
    Raw(Path("sz/a.png"), std::string(10, 'x'));
    Raw(Path("sz/b.png"), std::string(5, 'x'));
    Raw(Path("sz/c.jpg"), std::string(7, 'x'));
    Raw(Path("sz/sub/d.png"), std::string(100, 'x'));
    // 10 + 5; the .jpg and the 100 bytes in the subfolder are left out.
    EXPECT_EQ(FileUtil::GetFilesSizeEndsWith(Path("sz"), ".png"), 15);
}

TEST_F(FileUtilTest, LocalNovelDirOfAMissingDirectoryIsEmpty) {
    std::optional<engine::Result<LocalNovelDir>> got;
    FileUtil::GetLocalNovelDir(Path("books/novel_404"),
                               [&](engine::Result<LocalNovelDir> r) { got.emplace(r); });
    EXPECT_FALSE(got.has_value()) << "the answer comes back on a later frame";
    ASSERT_TRUE(Pump([&] { return got.has_value(); }));
    ASSERT_TRUE(got->Ok());
    EXPECT_EQ(got->Value().size, 0);
    // With no file to take a time from, the earliest representable time is returned, so callers
    // must not treat it as a real date.
    EXPECT_EQ(got->Value().modeTime, std::chrono::system_clock::time_point::min());
}

TEST_F(FileUtilTest, LocalNovelDirCountsFilesAtEveryDepthAndTakesTheLatestChange) {
    std::string dir = Path("books/novel_3");
    Raw(dir + "/a.json", std::string(100, 'a'));
    Raw(dir + "/img/b.png", std::string(250, 'b'));
    Raw(dir + "/img/deep/c.mp3", std::string(4, 'c'));
    // The files are dated two days back while their folders keep the current time, so counting a
    // folder's own change time would give a later result than expected. The times are set after
    // all the writes, since writing would renew them.
    auto base = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(dir + "/a.json", base);
    fs::last_write_time(dir + "/img/b.png", base + std::chrono::hours(5));
    fs::last_write_time(dir + "/img/deep/c.mp3", base + std::chrono::hours(1));
    std::optional<engine::Result<LocalNovelDir>> got;
    FileUtil::GetLocalNovelDir(dir, [&](engine::Result<LocalNovelDir> r) { got.emplace(r); });
    ASSERT_TRUE(Pump([&] { return got.has_value(); }));
    ASSERT_TRUE(got->Ok());
    EXPECT_EQ(got->Value().size, 354);
    // File times use their own clock, so the expected value is converted to the system clock and
    // cut to its tick before the exact comparison.
    auto expected = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(base + std::chrono::hours(5)));
    EXPECT_EQ(got->Value().modeTime, expected);
}

TEST_F(FileUtilTest, FormatSizeString) {
    struct Case {
        float size;
        float p;
        const char* text;
    };
    // The size is divided by p until it drops below p or the units run out: 1048576 passes through
    // 1024, which is not below 1024, and ends at 1.0MB, while 1024000 stops at 1,000.0KB. Zero and
    // negative sizes are printed without a decimal.
    const Case cases[] = {
        {1536, 1024, "1.5KB"},
        {1024000, 1024, "1,000.0KB"},
        {0, 1024, "0B"},
        {500, 1024, "500.0B"},
        {-3, 1024, "-3B"},
        {1048576, 1024, "1.0MB"},
        {5.0e9f, 1000, "5.0GB"},
        {1.0e30f, 1024, "827,180.6YB"},
        // A divisor that can never bring the size below itself stops at the last unit.
        {10, 1, "10.0YB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileUtil::GetFormatSizeString(c.size, c.p), c.text) << c.size << "/" << c.p;
    EXPECT_EQ(FileUtil::GetFormatSizeString(2048), "2.0KB");
}

TEST_F(FileUtilTest, CopyFileOnNativeCopiesALocalUrlAndLogsAMissingOne) {
    Raw(Path("native/src.bin"), "payload");
    fs::create_directories(Path("native/out"));
    auto first = FileUtil::CopyFileOnNative("file://" + Path("native/src.bin"), Path("native/out/dst.bin"));
    // The copy is a routine handed over to the engine, and its outcome is examined only after the
    // frames run below.
    engine::Routines::Start(this, std::move(first));
    auto second =
        FileUtil::CopyFileOnNative("file://" + Path("native/none.bin"), Path("native/out/none.bin"));
    engine::Routines::Start(this, std::move(second));
    engine::RunFrames(3);
    EXPECT_EQ(Slurp(Path("native/out/dst.bin")), "payload");
    EXPECT_FALSE(fs::exists(Path("native/out/none.bin")));
    // The missing source must be logged exactly once, so the successful copy may not add this
    // message.
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "文件不存在 "), 1u);
}

TEST_F(FileUtilTest, GetFileNameIsTheLastSegment) {
    EXPECT_EQ(FileUtil::GetFileName("/a/b/c.zip"), "c.zip");
    EXPECT_EQ(FileUtil::GetFileName("c.zip"), "c.zip");
    // A path ending in a slash has an empty last segment; the folder's name is not used instead.
    EXPECT_EQ(FileUtil::GetFileName("/a/b/"), "");
}

}  // namespace
