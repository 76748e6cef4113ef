#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/Hash.h"
#include "storage/DownloadFile.h"
#include "storage/FilesTestSupport.h"

namespace fs = std::filesystem;

namespace {

using Bytes = DownloadFile::Bytes;

class DownloadFileTest : public filestest::DataDirTest {
protected:
    std::string Path(const std::string& name) const { return root + "/" + name; }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

    // Finish's answer, awaited on the main thread.
    engine::Result<DownloadFile::Digest> Finished(DownloadFile& file) {
        std::optional<engine::Result<DownloadFile::Digest>> out;
        file.Finish([&](engine::Result<DownloadFile::Digest> r) { out = std::move(r); });
        EXPECT_FALSE(out.has_value()) << "never inside the call";
        EXPECT_TRUE(Pump([&] { return out.has_value(); }));
        return out.value_or(engine::Error{-1, "no answer"});
    }
    engine::Result<DownloadFile::Digest> Checked(DownloadFile& file) {
        std::optional<engine::Result<DownloadFile::Digest>> out;
        file.Check([&](engine::Result<DownloadFile::Digest> r) { out = std::move(r); });
        EXPECT_TRUE(Pump([&] { return out.has_value(); }));
        return out.value_or(engine::Error{-1, "no answer"});
    }
};

// The md5 of a download is taken as its fragments are written, after what a
// resumed file held already, so it is never read a second time; it must be
// the md5 of exactly the bytes on disk, the length limit included.
TEST_F(DownloadFileTest, TheDigestIsThatOfEveryByteTheFileHolds) {
    struct Case {
        const char* name;
        std::optional<std::string> before;  // the file as the download finds it
        std::vector<std::string> fragments;
        int64_t limit;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"a new file", std::nullopt, {"abc", "defg"}, 100, "abcdefg"},
        {"a resumed file", std::string("abc"), {"def"}, 6, "abcdef"},
        {"a fragment cut at the limit",
         std::string(100, 'x'),
         {std::string(30, 'a'), std::string(40, 'b')},
         150,
         std::string(100, 'x') + std::string(30, 'a') + std::string(20, 'b')},
        {"a file already at its limit", std::string(100, 'x'), {"more"}, 100, std::string(100, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("part/file.temp");
        fs::remove_all(Path("part"));
        if (c.before) {
            fs::create_directories(Path("part"));
            std::ofstream(path, std::ios::binary) << *c.before;
        }
        DownloadFile file(path);
        std::vector<Bytes> fragments;
        for (const auto& f : c.fragments) fragments.push_back(B(f));
        file.Append(std::move(fragments), c.limit);
        auto digest = Finished(file);
        ASSERT_TRUE(digest.Ok()) << digest.Err().message;
        EXPECT_EQ(Slurp(path), c.after);
        EXPECT_EQ(digest.Value().md5, engine::Md5Hex(c.after));
        EXPECT_EQ(digest.Value().length, static_cast<int64_t>(c.after.size()));
    }
}

TEST_F(DownloadFileTest, CheckHashesWhatIsThereAndRestartStartsOver) {
    const std::string path = Path("p.temp");
    DownloadFile file(path);
    auto missing = Checked(file);
    ASSERT_TRUE(missing.Ok());
    EXPECT_EQ(missing.Value().md5, engine::Md5Hex(""));
    EXPECT_EQ(missing.Value().length, 0);
    EXPECT_FALSE(fs::exists(path)) << "a check creates nothing";

    std::ofstream(path, std::ios::binary) << "partial";
    auto partial = Checked(file);
    ASSERT_TRUE(partial.Ok());
    EXPECT_EQ(partial.Value().md5, engine::Md5Hex("partial"));
    EXPECT_EQ(partial.Value().length, 7);

    file.Append({B("-more")}, 100);
    file.Restart();
    file.Append({B("whole")}, 100);
    auto digest = Finished(file);
    ASSERT_TRUE(digest.Ok());
    EXPECT_EQ(Slurp(path), "whole");
    EXPECT_EQ(digest.Value().md5, engine::Md5Hex("whole"));

    bool deleted = false;
    file.Delete([&] { deleted = true; });
    ASSERT_TRUE(Pump([&] { return deleted; }));
    EXPECT_FALSE(fs::exists(path));
}

// A write that fails is told once, later fragments are not written after it,
// and the transfer is never left waiting for a hold.
TEST_F(DownloadFileTest, AWriteFailureIsReportedOnceAndEveryHoldIsLetGo) {
    std::ofstream(Path("blocker")) << "a file where the folder should be";
    DownloadFile file(Path("blocker/p.temp"));
    std::vector<std::string> failures;
    file.OnFailure([&](const std::string& why) { failures.push_back(why); });
    auto released = std::make_shared<int>(0);
    for (int i = 0; i < 3; ++i) {
        std::shared_ptr<void> hold(new int(0), [released](void* p) {
            delete static_cast<int*>(p);
            ++*released;
        });
        file.Append({B("bytes")}, 100, std::move(hold));
    }
    auto digest = Finished(file);
    EXPECT_FALSE(digest.Ok());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("blocker/p.temp"), std::string::npos) << failures[0];
    EXPECT_EQ(*released, 3);
}

// The writes happen on the pool, in the order they were posted, while the
// main thread only posts: bytes posted in many small appends arrive in order.
TEST_F(DownloadFileTest, ManyAppendsArriveInOrder) {
    const std::string path = Path("order.temp");
    DownloadFile file(path);
    std::string expected;
    for (int i = 0; i < 500; ++i) {
        const std::string piece = std::to_string(i) + ",";
        expected += piece;
        file.Append({B(piece)}, static_cast<int64_t>(expected.size()));
        if (i % 50 == 0) engine::RunFrames(1);
    }
    auto digest = Finished(file);
    ASSERT_TRUE(digest.Ok());
    EXPECT_EQ(Slurp(path), expected);
    EXPECT_EQ(digest.Value().md5, engine::Md5Hex(expected));
}

}  // namespace
