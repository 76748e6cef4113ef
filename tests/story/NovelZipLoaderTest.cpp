/*
 * Runs the story installer against a test package server and checks what it leaves on disk, in the
 * stored md5 keys, in its callbacks and in the analytics and error reports. A test builds zip
 * archives, registers them on the server under a route that decides how they are sent, starts an
 * install and pumps frames until its success or failure callback has run. The callbacks write into
 * a shared Outcome, which the test then reads. Text stories reuse the same fixture with chapter
 * pages in place of archives, and a table of good and broken archives checks extraction while the
 * download still runs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Hash.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "net/NetConfig.h"
#include "net/RequestTask.h"
#include "platform/AndroidSDK.h"
#include "platform/RecordingNativeChannel.h"
#include "platform/SDKMgr.h"
#include "storage/FilesTestSupport.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/PathUtil.h"
#include "storage/ZipCraft.h"
#include "story/NovelZipLoader.h"
#include "story/PackageServer.h"
#include "support/StoredProgress.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Collects what the callbacks of one install reported. The handlers hold it by shared pointer, so
// a callback that runs after the test has stopped looking still writes to a live object.
struct Outcome {
    std::vector<float> progress;
    int progressOffMain = 0;  // progress handed to a handler on another thread than the test's
    int starts = 0;
    int successes = 0;
    int failures = 0;
    std::string dir;
    std::vector<TextNovelChapter> chapters;
    // Taken when the object is made, so an Outcome has to be created on the test's own thread for
    // progressOffMain to mean anything.
    std::thread::id mainThread = std::this_thread::get_id();

    // A call on the wrong thread is counted here and not asserted; Load checks the count once the
    // install has ended.
    void Progress(float p) {
        if (std::this_thread::get_id() != mainThread) ++progressOffMain;
        progress.push_back(p);
    }
    // Start and progress callbacks do not count as an end; one success or one failure does.
    bool Ended() const { return successes + failures > 0; }
    // Returns a copy, so values that arrive later do not change what a test is looking at.
    std::vector<float> Progress() const { return progress; }
};

// Gives each test a data directory, a package server and a recorded native channel. Its helpers
// build packages, run installs and read back the results, so a test mostly states the server's
// behaviour and the expected leftovers.
class NovelZipLoaderTest : public filestest::DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        engine::Preferences::Inst().Open();
        // Requests that are built from the configured base address, and not from a package's own
        // url, must reach the test server too.
        NetConfig::baseUrl = server.Base();
        SDKMgr::Inst().UseInterface(std::make_unique<AndroidSDK>([this](const std::string& name) {
            auto recording = std::make_unique<RecordingNativeChannel>(name);
            // Ownership of the recording goes to the caller with the return below. The fixture
            // keeps a plain pointer for reading the calls, which is valid as long as the SDK keeps
            // its channel.
            channel = recording.get();
            return recording;
        }));
    }
    void TearDown() override {
        // Lets go of requests the "hold" route still keeps open, since a test such as
        // AbortStopsTheInstallItNames ends without releasing its own. This comes before the base
        // class tears down the data directory.
        server.Release();
        DataDirTest::TearDown();
    }

    // A package of `files` entries named after the chapter; registered on the server.
    ChapterResItem Package(int novelId, const std::string& chapterNum, int files = 1,
                           const std::string& route = "pkg") {
        std::vector<zipcraft::Entry> entries;
        // The folder inside the archive is named after the chapter, so a test can tell from a path
        // such as chapter_1/file0.json which package was installed.
        for (int f = 0; f < files; ++f)
            entries.emplace_back("chapter_" + chapterNum + "/file" + std::to_string(f) + ".json",
                                 "{\"chapter\":\"" + chapterNum + "\",\"file\":" + std::to_string(f) + "," +
                                     std::string(200, 'x') + "}");
        std::string bytes = zipcraft::Build(entries);
        // The name carries story and chapter, as in 7_config.zip, which lets HitsOf count the
        // requests for one package.
        std::string name = std::to_string(novelId) + "_" + chapterNum + ".zip";
        server.Put(name, bytes);
        // The key is the chapter number without the story id, so packaging "config" for another
        // story replaces the earlier bytes. Tests that need the bytes read them before they
        // package the next story.
        blobs[chapterNum] = bytes;
        ChapterResItem item;
        item.chapterNum = chapterNum;
        // The route changes how the server answers, not what is stored: "pkg" sends the file,
        // while others cut, hold or encode it.
        item.url = server.Url(route, name);
        item.md5 = engine::Md5Hex(bytes);
        return item;
    }

    // Starts an install whose handlers fill a new Outcome and, unless wait is false, pumps until
    // it ends. The config package is handed over by its url and md5, apart from the chapter list.
    // A caller that passes wait as false must pump by itself before it reads the result.
    std::shared_ptr<Outcome> Load(int id, const std::vector<ChapterResItem>& chapters, int chapterIdx,
                                  const ChapterResItem& config, NovelZipLoader::InstallId* install = nullptr,
                                  bool wait = true) {
        auto out = std::make_shared<Outcome>();
        auto started = NovelZipLoader::LoadNovel(
            id, "Story " + std::to_string(id), 3, chapters, chapterIdx, "", config.url, config.md5,
            [out](int) { out->starts++; }, [out](int, float p) { out->Progress(p); },
            [out](int, const std::string& dir) {
                out->successes++;
                out->dir = dir;
            },
            [out](int) { out->failures++; });
        // The id is there as soon as the call returns, before the install has ended, so a test can
        // abort it while it runs.
        if (install) *install = started;
        // This holds even when nothing has to be installed: a caller may rely on no end callback
        // running inside LoadNovel.
        EXPECT_FALSE(out->Ended()) << "the outcome must come on a later frame";
        if (wait) {
            EXPECT_TRUE(Pump([&] { return out->Ended(); }));
            EXPECT_EQ(out->progressOffMain, 0) << "progress handlers run on the main thread";
        }
        return out;
    }

    // Both ends are included: from 0 to 2 packages the chapters "0", "1" and "2".
    std::vector<ChapterResItem> Chapters(int id, int from, int to) {
        std::vector<ChapterResItem> list;
        for (int n = from; n <= to; ++n) list.push_back(Package(id, std::to_string(n)));
        return list;
    }

    static std::string Books() { return PathUtil::DataPath() + "books"; }
    // The md5 stored for a chapter after its install; the tests read an empty result as not
    // installed.
    static std::string Meta(int id, const std::string& num) {
        return LocalStorage::GetString(LocalStorageKeys::GetNovelChapterMetaKey(id, num));
    }
    // Picks one kind of analytics event out of the recorded "track" calls, in the order they were
    // made. The result covers the whole test so far, so counts add up over several installs.
    std::vector<std::string> Events(const std::string& name) {
        std::vector<std::string> events;
        for (auto& call : channel->CallsOf("track")) {
            auto payload = nlohmann::json::parse(std::get<std::string>(call.args.at(0)));
            // A payload without an eventName falls back to an empty name and is passed over
            // instead of throwing.
            if (payload.value("eventName", "") == name) events.push_back(payload.dump());
        }
        return events;
    }

    PackageServer server;
    // Not owned; it points at the recording made last by the factory in SetUp.
    RecordingNativeChannel* channel = nullptr;
    // Archive bytes by chapter number, for tests that put a whole or partial file in place by
    // hand.
    std::map<std::string, std::string> blobs;
};

// Keeps the order of the queue, which is what the comparisons are about.
std::vector<std::string> Nums(const std::vector<ChapterResItem>& queue) {
    std::vector<std::string> nums;
    for (auto& item : queue) nums.push_back(item.chapterNum);
    return nums;
}

// Checks which packages are due and in which order, without running an install. The installed
// state is faked with a folder and md5 keys.
TEST_F(NovelZipLoaderTest, PendingQueueOrder) {
    const int id = 7;
    auto chapters = Chapters(id, 0, 12);
    auto config = Package(id, "config");
    auto withConfig = chapters;
    withConfig.push_back(config);
    const std::string dir = Books() + "/novel_7";
    // Makes the given packages look installed: the story folder exists and each key holds the
    // package's current md5. No file is written, as the queue is worked out from the folder and
    // the keys.
    auto install = [&](const std::vector<std::string>& nums) {
        fs::create_directories(dir);
        for (auto& item : withConfig)
            if (std::find(nums.begin(), nums.end(), item.chapterNum) != nums.end())
                LocalStorage::SetString(LocalStorageKeys::GetNovelChapterMetaKey(id, item.chapterNum),
                                        item.md5);
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int chapterIdx;
        std::vector<std::string> queue;
    };
    // The config package comes first and the chapters follow in text order, not by value: "10"
    // stands between "1" and "2". Chapters past the index are left out, such as 11 and 12 in the
    // first case.
    const Case cases[] = {
        {"nothing installed, up to 10",
         [] {},
         10,
         {"config", "0", "1", "10", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"nothing installed, up to 2", [] {}, 2, {"config", "0", "1", "2"}},
        {"all current",
         [&] {
             install({"config", "0", "1", "2"});
         },
         2,
         {}},
        {"a changed config comes first",
         [&] {
             install({"0", "1", "2"});
             // The stored md5 no longer matches the package, so config is due again while the
             // three chapters stay current.
             LocalStorage::SetString(LocalStorageKeys::GetNovelChapterMetaKey(id, "config"),
                                     "0123456789abcdef0123456789abcdef");
         },
         2,
         {"config"}},
        {"only the missing chapter",
         [&] {
             install({"config", "0", "2"});
         },
         2,
         {"1"}},
        {"meta keys without the directory",
         [&] {
             install({"config", "0", "1", "2"});
             // Without the story folder the keys count for nothing, and everything up to the index
             // is due again.
             fs::remove_all(dir);
         },
         2,
         {"config", "0", "1", "2"}},
        {"stored md5 in upper case still matches",
         [&] {
             install({"config", "0", "1"});
             LocalStorage::SetString(LocalStorageKeys::GetNovelChapterMetaKey(id, "1"), [&] {
                 // The list starts at chapter 0, so position 1 is chapter "1". Its key is
                 // overwritten with the same digest in capitals, which must still compare as
                 // equal.
                 std::string s = withConfig[1].md5;
                 for (auto& c : s) c = std::toupper(c);
                 return s;
             }());
         },
         1,
         {}},
    };
    for (const auto& c : cases) {
        // The cases share one story id, so the folder and the keys of the case before have to go,
        // or its state would decide this one.
        fs::remove_all(dir);
        for (auto& item : withConfig)
            LocalStorage::Remove(LocalStorageKeys::GetNovelChapterMetaKey(id, item.chapterNum));
        c.arrange();
        EXPECT_EQ(Nums(NovelZipLoader::GetPendingQueue(id, withConfig, c.chapterIdx)), c.queue) << c.name;
    }
}

// Follows one install from the callbacks to the disk, the keys and the analytics, then repeats it
// with nothing left to do.
TEST_F(NovelZipLoaderTest, InstallsEveryPackageAndRemembersItsMd5) {
    const int id = 11;
    auto chapters = Chapters(id, 0, 2);
    auto config = Package(id, "config");
    auto before = Nums(chapters);
    // Index 1 takes in config, 0 and 1. Chapter 2 is packaged and listed but must stay out.
    auto out = Load(id, chapters, 1, config);
    ASSERT_EQ(out->successes, 1);
    EXPECT_EQ(out->starts, 1);
    EXPECT_EQ(out->dir, Books() + "/novel_11");
    EXPECT_TRUE(fs::exists(out->dir + "/chapter_config/file0.json"));
    EXPECT_TRUE(fs::exists(out->dir + "/chapter_1/file0.json"));
    EXPECT_FALSE(fs::exists(out->dir + "/chapter_2")) << "chapter 2 is past the index";
    EXPECT_EQ(Meta(id, "config"), config.md5);
    EXPECT_EQ(Meta(id, "0"), chapters[0].md5);
    EXPECT_EQ(Meta(id, "2"), "");
    EXPECT_EQ(Nums(chapters), before) << "the caller's list is left as it was";
    EXPECT_EQ(chapters.size(), 3u);
    // Archives and their temp files lie in the books folder beside the story folder, so a regular
    // file found here is a leftover.
    for (auto& f : fs::directory_iterator(Books()))
        EXPECT_FALSE(f.is_regular_file()) << f.path() << " left behind";
    // Three packages were due, config, 0 and 1, and each gets its own start and success event.
    EXPECT_EQ(Events("novel_load_chapter_start").size(), 3u);
    auto successes = Events("novel_load_chapter_success");
    ASSERT_EQ(successes.size(), 3u);
    // Events come in the order of the installs, so the first success belongs to config.
    auto first = nlohmann::json::parse(successes[0]);
    EXPECT_EQ(first["novelId"], id);
    EXPECT_EQ(first["novel_name"], "Story 11");
    EXPECT_EQ(first["novel_version"], 3);
    EXPECT_EQ(first["novel_res_name"], "config");
    EXPECT_TRUE(first["duration"].is_number_float());

    // Everything current now: success with no start, no progress and no request.
    size_t hits = server.Hits().size();
    auto again = Load(id, chapters, 1, config);
    EXPECT_EQ(again->successes, 1);
    // A caller cannot count on a start callback before success: with an empty queue the success is
    // the one callback made.
    EXPECT_EQ(again->starts, 0);
    EXPECT_TRUE(again->Progress().empty());
    EXPECT_EQ(server.Hits().size(), hits);
}

TEST_F(NovelZipLoaderTest, ADeletedStoryDirectoryIsInstalledAgainWhateverTheMetaKeysSay) {
    const int id = 13;
    auto chapters = Chapters(id, 0, 2);
    auto config = Package(id, "config");
    ASSERT_EQ(Load(id, chapters, 2, config)->successes, 1);
    // The md5 keys are kept outside this folder and survive its removal, so after this they still
    // claim that the story is installed.
    fs::remove_all(Books() + "/novel_13");
    auto again = Load(id, chapters, 2, config);
    ASSERT_EQ(again->successes, 1);
    for (auto num : {"config", "0", "1", "2"}) {
        // Two requests mean one per install: the second run fetched this package again in spite of
        // its matching key.
        EXPECT_EQ(server.HitsOf("/13_" + std::string(num) + ".zip").size(), 2u) << num;
        EXPECT_TRUE(fs::exists(Books() + "/novel_13/chapter_" + num + "/file0.json")) << num;
    }
}

TEST_F(NovelZipLoaderTest, ProgressSplitsEachPackageIntoDownloadAndExtraction) {
    const int id = 12;
    // Chapter 1 gets two files so that its extraction has a step in the middle, at 0.5 of the
    // package, which the checks below look for.
    std::vector<ChapterResItem> chapters{Package(id, "0"), Package(id, "1", 2), Package(id, "2")};
    auto config = Package(id, "config");
    qmtest::StoredProgress stored;
    auto out = Load(id, chapters, 2, config);
    ASSERT_EQ(out->successes, 1);
    auto progress = out->Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    // The shares come from float divisions and sums, so values are compared with a small
    // tolerance.
    auto near = [](float a, float b) { return std::fabs(a - b) < 1e-5f; };
    auto has = [&](float v) {
        return std::any_of(progress.begin(), progress.end(), [&](float p) { return near(p, v); });
    };
    // Queue: config, 0, 1 (two files), 2. Each package's download ends at half
    // of its share, its extraction at all of it.
    for (int k = 0; k < 4; ++k) {
        // For k = 2, the third package, the download ends at 2/4 + 0.5/4 = 0.625 and the
        // extraction at 3/4 = 0.75.
        EXPECT_TRUE(has(k / 4.0f + 0.5f / 4)) << k;
        EXPECT_TRUE(has((k + 1) / 4.0f)) << k;
    }
    // The extractions stored each file's share (the package of two files its half)...
    const auto q = stored.Values();
    EXPECT_TRUE(std::any_of(q.begin(), q.end(), [&](float v) { return near(v, 0.5f); }));
    // ...and whatever of it the main thread was handed lands in the second half of its package's share:
    // the third package half-way through extraction at 2/4 + 0.75/4.
    for (float p : progress) {
        bool placed = false;
        for (int k = 0; k < 4 && !placed; ++k) {
            // Turns overall progress into a position within package k. For example 0.6875 with k =
            // 2 gives (0.6875 - 0.5) * 4 = 0.75.
            const float within = (p - k / 4.0f) * 4;
            // Up to 0.5 the value belongs to the download and may be anything. Above that it must
            // come from a stored extraction value v as 0.5 + 0.5 * v, so 0.75 fits the stored 0.5.
            placed = (within >= -1e-5f && within <= 0.5f + 1e-5f) ||
                     std::any_of(q.begin(), q.end(), [&](float v) { return near(within, 0.5f + 0.5f * v); });
        }
        EXPECT_TRUE(placed) << p;
    }
}

// Puts files of an earlier run in place and checks how much of them is used, judged by the number
// of requests and the range asked for.
TEST_F(NovelZipLoaderTest, ReuseAndResume) {
    struct Case {
        const char* name;
        std::function<void(const std::string& zip, const std::string& bytes)> arrange;
        // Zero proves that the file on disk was enough; the install must succeed in every case.
        size_t requests;    // downloads of the package
        std::string range;  // the "Range" header of the download, if any
    };
    const Case cases[] = {
        {"complete temp file is extracted without a download",
         [](const std::string& zip, const std::string& bytes) {
             std::ofstream(zip + ".temp", std::ios::binary) << bytes;
         },
         0, ""},
        {"complete final file is extracted without a download",
         [](const std::string& zip, const std::string& bytes) {
             std::ofstream(zip, std::ios::binary) << bytes;
         },
         0, ""},
        {"partial temp file resumes from its length",
         [](const std::string& zip, const std::string& bytes) {
             // The first 100 bytes are on disk, positions 0 to 99, so the request asks for what
             // starts at 100.
             std::ofstream(zip + ".temp", std::ios::binary) << bytes.substr(0, 100);
         },
         1, "bytes=100-"},
        {"wrong final file is deleted and the package downloaded",
         [](const std::string& zip, const std::string&) {
             // The md5 does not match, so the file is of no use for a resume either: the request
             // that follows carries no range.
             std::ofstream(zip, std::ios::binary) << "garbage";
         },
         1, ""},
    };
    int id = 20;
    for (const auto& c : cases) {
        // A new story per case keeps the archive paths, md5 keys and request counts apart.
        ++id;
        auto config = Package(id, "config");
        // This has to be the path the installer itself uses, with ".temp" added during the
        // download; under another name the arranged file would not be found.
        const std::string zip = Books() + "/novel_" + std::to_string(id) + "_chapter_config.zip";
        fs::create_directories(Books());
        c.arrange(zip, blobs["config"]);
        // With an empty chapter list the config package is the whole queue, so the requests
        // counted below are for it.
        auto out = Load(id, {}, 0, config);
        EXPECT_EQ(out->successes, 1) << c.name;
        auto hits = server.HitsOf("/" + std::to_string(id) + "_config.zip");
        ASSERT_EQ(hits.size(), c.requests) << c.name;
        if (!hits.empty()) {
            EXPECT_EQ(hits[0].range, c.range) << c.name;
        }
        // Both names have to be gone after success, whichever of them the case began with.
        EXPECT_FALSE(fs::exists(zip)) << c.name;
        EXPECT_FALSE(fs::exists(zip + ".temp")) << c.name;
        EXPECT_TRUE(fs::exists(Books() + "/novel_" + std::to_string(id) + "/chapter_config/file0.json"))
            << c.name;
    }
}

// Contrasts two failures that both start from a partial file: after an error status the file is
// dropped, after a lost connection it stays so that a later install can resume.
TEST_F(NovelZipLoaderTest, ErrorStatusDeletesTheTempFileATransportFailureKeepsIt) {
    struct Case {
        const char* name;
        std::string route;
        bool tempKept;
    };
    const Case cases[] = {{"server error status", "status", false}, {"connection cut", "cut", true}};
    int id = 40;
    for (const auto& c : cases) {
        ++id;
        auto config = Package(id, "config", 3);
        const std::string temp = Books() + "/novel_" + std::to_string(id) + "_chapter_config.zip.temp";
        fs::create_directories(Books());
        // Ten bytes from an earlier run, so there is a temp file to lose or keep even if the
        // request itself writes nothing.
        std::ofstream(temp, std::ios::binary) << blobs["config"].substr(0, 10);
        // The first address answers with status 500 whatever is stored; the second serves the real
        // package but drops the connection.
        config.url = c.route == "status" ? server.Base() + "/status/500"
                                         : server.Url("cut", std::to_string(id) + "_config.zip");
        auto out = Load(id, {}, 0, config);
        EXPECT_EQ(out->failures, 1) << c.name;
        EXPECT_EQ(fs::exists(temp), c.tempKept) << c.name;
        EXPECT_EQ(Meta(id, "config"), "") << c.name;
        // Events add up over the loop: one after story 41 and two after story 42, which is id -
        // 40.
        EXPECT_EQ(Events("novel_load_chapter_failed").size(), static_cast<size_t>(id - 40)) << c.name;
    }
    auto reports = channel->CallsOf("reportException");
    // One exception report per failed install, in order, so the first belongs to the status 500
    // case.
    ASSERT_EQ(reports.size(), 2u);
    auto report = nlohmann::json::parse(std::get<std::string>(reports[0].args.at(0)));
    EXPECT_EQ(report["novelId"], 41);
    EXPECT_EQ(report["novelName"], "Story 41");
    EXPECT_EQ(report["novelChapter"], "config");
    EXPECT_EQ(report["url"], server.Base() + "/status/500");
    // Finding the prefix at position 0 is a starts-with test; what follows the label is left open.
    EXPECT_EQ(std::string(report["error"]).rfind("状态码：", 0), 0u) << report.dump();
}

// An endless package body wrote on for ever; a gzip-encoded one was decoded
// and then failed its md5 without a reason. Both now fail the install on the
// usual path, say why, and leave no partial file to resume from.
TEST_F(NovelZipLoaderTest, AnEndlessOrEncodedPackageFailsAndLeavesNoTempFile) {
    // The limit is 4 * 1048576 = 4194304 bytes, the number that the message of the endless case
    // quotes.
    engine::Settings::Inst().Set(RequestTask::MAX_DOWNLOAD_SETTING, std::to_string(4 << 20));
    struct Case {
        const char* route;
        const char* why;
    };
    const Case cases[] = {{"endless", "larger than 4194304 bytes"}, {"gzip", "is encoded (gzip)"}};
    int id = 90;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        ++id;
        auto config = Package(id, "config", 3);
        config.url = server.Url(c.route, std::to_string(id) + "_config.zip");
        auto out = Load(id, {}, 0, config);
        EXPECT_EQ(out->failures, 1);
        EXPECT_FALSE(fs::exists(Books() + "/novel_" + std::to_string(id) + "_chapter_config.zip.temp"));
        EXPECT_EQ(Meta(id, "config"), "");
        // The log covers the whole test, so the count grows by one refusal per case: 1 after story
        // 91, 2 after story 92.
        EXPECT_EQ(log->Count(engine::LogLevel::Error, std::string("refused: ")),
                  static_cast<size_t>(id - 90));
        EXPECT_GE(log->Count(engine::LogLevel::Error, c.why), 1u);
    }
    // The settings object is shared by the whole process, so the limit is taken back for the tests
    // that run after this one.
    engine::Settings::Inst().Set(RequestTask::MAX_DOWNLOAD_SETTING, "");
}

TEST_F(NovelZipLoaderTest, ACutDownloadResumesFromWhatItKept) {
    // Large enough that a whole fragment reaches the file before the connection drops half-way.
    const int id = 45;
    // 24 * 1048576 bytes, filled below with a fixed pseudo-random sequence. Bytes that repeat
    // would deflate to very little, and the archive would be too small to be cut after a fragment.
    std::string big(24 << 20, '\0');
    uint64_t x = 88172645463325252ull;
    // Writes eight bytes per step; the size is a multiple of eight, so no tail is left unfilled.
    for (size_t i = 0; i + 8 <= big.size(); i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(&big[i], &x, 8);
    }
    std::string bytes = zipcraft::Build({{"media/big.bin", big}, {"chat.json", "{}"}});
    server.Put("45_config.zip", bytes);
    ChapterResItem config;
    config.chapterNum = "config";
    config.md5 = engine::Md5Hex(bytes);
    config.url = server.Url("cut", "45_config.zip");
    auto cut = Load(id, {}, 0, config);
    EXPECT_EQ(cut->failures, 1);
    const std::string temp = Books() + "/novel_45_chapter_config.zip.temp";
    ASSERT_TRUE(fs::exists(temp));
    const auto kept = fs::file_size(temp);
    // At least one fragment must have been written for the resume to mean something, and less than
    // the whole for the cut to have happened.
    EXPECT_GE(kept, RequestTask::FRAGMENT_SIZE);
    EXPECT_LT(kept, bytes.size());

    // The same bytes and md5 under the normal route, so the kept part still fits the rest that is
    // fetched.
    config.url = server.Url("pkg", "45_config.zip");
    auto resumed = Load(id, {}, 0, config);
    EXPECT_EQ(resumed->successes, 1);
    // The route is part of the path asked for, which leaves the cut request of the first install
    // out of the count.
    auto hits = server.HitsOf("/pkg/45_config.zip");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].range, "bytes=" + std::to_string(kept) + "-");
    EXPECT_EQ(fs::file_size(Books() + "/novel_45/media/big.bin"), big.size());
    EXPECT_FALSE(fs::exists(temp));
    auto progress = resumed->Progress();
    ASSERT_FALSE(progress.empty());
    // The download is the first half of the only package's share. Had half of the file been kept,
    // progress would have to begin at about 0.5 * 0.5 = 0.25 and not near zero.
    EXPECT_GE(progress.front(), 0.5f * kept / bytes.size() - 1e-3f) << "progress counts the resumed part";
}

TEST_F(NovelZipLoaderTest, AWrongMd5IsRefusedAndItsTempFileRemoved) {
    const int id = 50;
    auto config = Package(id, "config");
    config.md5 = "00000000000000000000000000000000";
    auto out = Load(id, {}, 0, config);
    EXPECT_EQ(out->failures, 1);
    EXPECT_FALSE(fs::exists(Books() + "/novel_50_chapter_config.zip.temp"));
    // The story folder must not hold anything from the package either, not just lack the md5 key.
    EXPECT_FALSE(fs::exists(Books() + "/novel_50/chapter_config"));
    EXPECT_EQ(Meta(id, "config"), "");
    auto reports = channel->CallsOf("reportException");
    ASSERT_EQ(reports.size(), 1u);
    auto report = nlohmann::json::parse(std::get<std::string>(reports[0].args.at(0)));
    // The report carries both digests. The local one is that of the served bytes, which shows that
    // the download was complete and failed on the comparison.
    EXPECT_EQ(report["error"], "下载后文件MD5不一致: local:" + engine::Md5Hex(blobs["config"]) +
                                   ", target:00000000000000000000000000000000");
}

TEST_F(NovelZipLoaderTest, AVerifiedPackageThatCannotBeExtractedIsNotExtractedAgainAtEveryStart) {
    // An entry whose folder name is too long for the file system: the md5 is
    // right, the extraction fails (it used to take the process down).
    struct Case {
        const char* name;
        bool keptTemp;     // a complete ".temp" from an earlier run is there
        size_t downloads;  // of the first install
    };
    // Both first installs cost one request. A kept file is tried without one, fails to extract and
    // is fetched once in its place; a file that was just fetched is not fetched a second time.
    const Case cases[] = {{"kept from an earlier run: fetched again once", true, 1},
                          {"freshly downloaded: not fetched again", false, 1}};
    int id = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        // 256 characters is one more than the 255 bytes that common Linux file systems allow for a
        // name. The second entry is an ordinary one, so the archive is at fault in a single place.
        const std::string bytes =
            zipcraft::Build({{std::string(256, 'n') + "/x.json", "{}"}, {"ok.json", "{}"}});
        const std::string name = std::to_string(id) + "_config.zip";
        server.Put(name, bytes);
        ChapterResItem config;
        config.chapterNum = "config";
        config.url = server.Url("pkg", name);
        // The digest is that of the archive as served, so the md5 check passes and the failure can
        // come from the extraction alone.
        config.md5 = engine::Md5Hex(bytes);
        const std::string temp = Books() + "/novel_" + std::to_string(id) + "_chapter_config.zip.temp";
        fs::create_directories(Books());
        if (c.keptTemp) std::ofstream(temp, std::ios::binary) << bytes;

        auto first = Load(id, {}, 0, config);
        EXPECT_EQ(first->failures, 1);
        EXPECT_EQ(server.HitsOf("/" + name).size(), c.downloads);
        // The archive is removed even though its md5 was right. If it stayed, each start would
        // extract it again and fail again.
        EXPECT_FALSE(fs::exists(temp));
        EXPECT_EQ(Meta(id, "config"), "");

        // The next start downloads it once more and fails the same way: no loop, no crash.
        auto next = Load(id, {}, 0, config);
        EXPECT_EQ(next->failures, 1);
        // With no temp file left, the next install costs exactly one request more in both cases.
        EXPECT_EQ(server.HitsOf("/" + name).size(), c.downloads + 1);
        EXPECT_FALSE(fs::exists(temp));
    }
    // Two cases with two failing installs each make at least four such messages; a second attempt
    // within one install may add more.
    EXPECT_GE(log->Count(engine::LogLevel::Error, "name too long"), 4u);
}

// Story ids, chapter numbers and md5 values become parts of file names, so a value of the wrong
// form must end the install before the disk or the network is touched.
TEST_F(NovelZipLoaderTest, ServiceValuesThatWouldBecomePathsAreCheckedFirst) {
    struct Case {
        const char* name;
        int id;
        std::string chapterNum;
        std::string md5;
        std::string novelMd5;
    };
    // Digits with both small and capital letters, because both are accepted in an md5.
    const std::string good = "0123456789abcdef0123456789ABCDEF";
    const Case cases[] = {
        {"climbing chapter number", 60, "../../evil", good, ""},
        {"chapter number with a slash", 61, "1/2", good, ""},
        {"md5 too short", 62, "1", "abc", ""},
        {"md5 not hexadecimal", 63, "1", "zz23456789abcdef0123456789abcdef", ""},
        {"whole-story md5 with a path in it", 64, "1", good, "../../../../tmp/x"},
        {"negative story id", -3, "1", good, ""},
        // Bytes past ASCII are negative as plain char; only ASCII digits count.
        {"chapter number in other digits", 65, "\xd9\xa1\xd9\xa2", good, ""},
        {"chapter number with a byte past ASCII", 66, "1\xb2", good, ""},
        {"md5 with bytes past ASCII", 67, "1", std::string(30, 'a') + "\xc3\xa9", ""},
    };
    for (const auto& c : cases) {
        const std::string dir = Books() + "/novel_" + std::to_string(c.id);
        fs::create_directories(dir);
        // Stands for an earlier install; a refused value must not cost the reader what is already
        // there.
        std::ofstream(dir + "/keep.txt") << "installed before";
        ChapterResItem chapter;
        chapter.chapterNum = c.chapterNum;
        chapter.url = server.Url("pkg", "none.zip");
        chapter.md5 = c.md5;
        auto out = std::make_shared<Outcome>();
        // The config url and md5 passed here have the right form, so a failure is due to the one
        // bad value of the case. The start and progress handlers may be null.
        NovelZipLoader::LoadNovel(
            c.id, "x", 1, {chapter}, 5, c.novelMd5, server.Url("pkg", "none.zip"), good, nullptr, nullptr,
            [out](int, const std::string&) { out->successes++; }, [out](int) { out->failures++; });
        ASSERT_TRUE(Pump([&] { return out->Ended(); })) << c.name;
        EXPECT_EQ(out->failures, 1) << c.name;
        EXPECT_TRUE(fs::exists(dir + "/keep.txt")) << c.name;
    }
    // Checked after the loop for the cases together: none of them got as far as a request.
    EXPECT_TRUE(server.Hits().empty());
    EXPECT_TRUE(NovelZipLoader::IsMd5(good));
    EXPECT_TRUE(NovelZipLoader::IsChapterNum("config"));
}

// Only the packages an install needs now are checked: a later chapter the
// service lists with an empty or odd md5 does not keep the story from opening.
TEST_F(NovelZipLoaderTest, AnOddLaterChapterDoesNotBlockTheChaptersBeforeIt) {
    const int id = 65;
    auto chapters = Chapters(id, 0, 2);
    auto config = Package(id, "config");
    ChapterResItem noMd5 = Package(id, "5");
    // An empty md5 and one that is no digest, on chapters 5 and 6, both past the index of the
    // first install.
    noMd5.md5 = "";
    ChapterResItem oddMd5 = Package(id, "6");
    oddMd5.md5 = "not-a-digest";
    chapters.push_back(noMd5);
    chapters.push_back(oddMd5);

    // Index 2 keeps chapters 5 and 6 out of the queue, so their md5 values are not looked at.
    auto out = Load(id, chapters, 2, config);
    EXPECT_EQ(out->successes, 1);
    // The lookup draws the same line as the install: what lies past the index does not make the
    // story incomplete.
    EXPECT_EQ(NovelZipLoader::GetNovelDir(id, config.url, config.md5, chapters, 2, ""),
              Books() + "/novel_65");

    // Reading on to the chapter without an md5: that one cannot be checked, so it is not installed.
    out = Load(id, chapters, 5, config);
    // Index 5 brings the chapter without an md5 into the queue, and the install fails before that
    // package is requested.
    EXPECT_EQ(out->failures, 1);
    EXPECT_EQ(NovelZipLoader::GetNovelDir(id, config.url, config.md5, chapters, 5, ""), std::nullopt);
    EXPECT_TRUE(server.HitsOf("/65_5.zip").empty());
    EXPECT_TRUE(fs::exists(Books() + "/novel_65/chapter_2/file0.json")) << "what was installed stays";
}

// Runs the installer with neither chapters nor a config url, first without a whole-story md5 and
// then with one whose folder exists.
TEST_F(NovelZipLoaderTest, WithoutAConfigPackageTheInstallFailsUnlessTheWholeStoryIsThere) {
    const int id = 70;
    auto out = std::make_shared<Outcome>();
    auto run = [&](const std::string& novelMd5) {
        // A new Outcome per run, so the second result is not mixed with the first. The handlers
        // copy the pointer and keep writing to the run they belong to.
        out = std::make_shared<Outcome>();
        NovelZipLoader::LoadNovel(
            id, "x", 1, {}, 0, novelMd5, "", "", nullptr, nullptr,
            [out](int, const std::string& dir) {
                out->successes++;
                out->dir = dir;
            },
            [out](int) { out->failures++; });
        EXPECT_TRUE(Pump([&] { return out->Ended(); }));
    };
    run("");
    EXPECT_EQ(out->failures, 1);
    const std::string md5 = "abcdefabcdefabcdefabcdefabcdefab";
    // The folder of a whole-story install has the md5 in its name. Its presence is what counts: it
    // is empty here and the story is still reported as installed.
    fs::create_directories(Books() + "/novel_70_" + md5);
    run(md5);
    EXPECT_EQ(out->successes, 1);
    EXPECT_EQ(out->dir, Books() + "/novel_70_" + md5);
}

TEST_F(NovelZipLoaderTest, GetNovelDirAnswersWithoutDownloading) {
    const int id = 80;
    auto chapters = Chapters(id, 0, 4);
    auto config = Package(id, "config");
    // Installs up to chapter 3, while chapter 4 is packaged but stays uninstalled for the check
    // below.
    auto out = Load(id, chapters, 3, config);
    ASSERT_EQ(out->successes, 1);
    size_t hits = server.Hits().size();
    EXPECT_EQ(NovelZipLoader::GetNovelDir(id, config.url, config.md5, chapters, 3, ""),
              Books() + "/novel_80");
    // Chapter 4 has no stored md5, so the answer for index 4 is empty although the folder exists.
    EXPECT_EQ(NovelZipLoader::GetNovelDir(id, config.url, config.md5, chapters, 4, ""), std::nullopt);
    // Without a config url there is no answer, even with everything on disk.
    EXPECT_EQ(NovelZipLoader::GetNovelDir(id, "", config.md5, chapters, 3, ""), std::nullopt);
    auto changed = chapters;
    // The service now lists another md5 for chapter 2, which makes the installed copy outdated and
    // the story incomplete.
    changed[2].md5 = "ffffffffffffffffffffffffffffffff";
    EXPECT_EQ(NovelZipLoader::GetNovelDir(id, config.url, config.md5, changed, 3, ""), std::nullopt);
    // None of the lookups asked the server, the ones without an answer included.
    EXPECT_EQ(server.Hits().size(), hits);
}

TEST_F(NovelZipLoaderTest, TwoInstallsOfTheSamePackageDoNotShareItsTempFile) {
    const int id = 90;
    auto chapters = Chapters(id, 0, 1);
    auto config = Package(id, "config");
    // Both installs are started before a frame is pumped, so they want the same three packages at
    // the same time.
    auto first = Load(id, chapters, 1, config, nullptr, false);
    auto second = Load(id, chapters, 1, config, nullptr, false);
    ASSERT_TRUE(Pump([&] { return first->Ended() && second->Ended(); }));
    EXPECT_EQ(first->successes, 1);
    EXPECT_EQ(second->successes, 1);
    // Together they cost one request per package: the install that comes later makes use of what
    // the other has fetched.
    for (auto num : {"config", "0", "1"})
        EXPECT_EQ(server.HitsOf("/90_" + std::string(num) + ".zip").size(), 1u) << num << " downloaded once";
}

TEST_F(NovelZipLoaderTest, AbortStopsTheInstallItNames) {
    const int slowId = 100, otherId = 101;
    auto slowConfig = Package(slowId, "config", 2);
    // The "hold" route keeps the response open, which leaves the install in the middle of its
    // first package until it is aborted.
    slowConfig.url = server.Url("hold", std::to_string(slowId) + "_config.zip");
    const std::string temp = Books() + "/novel_100_chapter_config.zip.temp";
    fs::create_directories(Books());
    // Taken now because packaging the other story's config below replaces the bytes kept under
    // "config".
    std::ofstream(temp, std::ios::binary) << blobs["config"].substr(0, 10);
    NovelZipLoader::InstallId slow = 0;
    auto held = Load(slowId, Chapters(slowId, 0, 1), 1, slowConfig, &slow, false);
    // Waits until the server has the request in hand, so the abort meets a running download and
    // not an install that has yet to begin.
    ASSERT_TRUE(Pump([&] { return server.Holding(); }));

    auto other = Load(otherId, Chapters(otherId, 0, 0), 0, Package(otherId, "config"), nullptr, false);
    NovelZipLoader::Abort(slow);
    ASSERT_TRUE(Pump([&] { return held->Ended() && other->Ended(); }));
    // An aborted install still reports its end, through the failure callback, so a caller waiting
    // for it is not left hanging.
    EXPECT_EQ(held->failures, 1);
    EXPECT_EQ(other->successes, 1) << "another install goes on";
    EXPECT_TRUE(fs::exists(temp)) << "an aborted download is kept for resuming";
    EXPECT_TRUE(server.HitsOf("/100_0.zip").empty()) << "nothing after the aborted package runs";
    NovelZipLoader::Abort(slow);  // a finished install: nothing happens
}

// A server that ignores "Range" sends the whole file again with 200: the
// partial file starts over instead of taking the whole file appended to it.
// The status must be known at the first fragment, so the package is larger
// than one fragment.
TEST_F(NovelZipLoaderTest, ARangeTheServerIgnoredRestartsTheTempFile) {
    const int id = 105;
    // 12 * 1048576 bytes from a linear generator with a fixed seed, the same on every run and hard
    // to deflate.
    std::string big(12 << 20, '\0');
    uint32_t x = 12345;
    for (char& c : big) {
        x = x * 1103515245u + 12345u;
        // Uses the top eight bits, because the low bits of such a generator repeat after a short
        // period.
        c = static_cast<char>(x >> 24);
    }
    const std::string bytes = zipcraft::Build({{"chapter_config/big.bin", big}});
    // Guards the premise of the test: a smaller archive would end before the first fragment and
    // never reach the case in question.
    ASSERT_GT(bytes.size(), RequestTask::FRAGMENT_SIZE);
    server.Put("105_config.zip", bytes);
    ChapterResItem config;
    config.chapterNum = "config";
    config.url = server.Url("whole", "105_config.zip");
    config.md5 = engine::Md5Hex(bytes);
    fs::create_directories(Books());
    std::ofstream(Books() + "/novel_105_chapter_config.zip.temp", std::ios::binary) << bytes.substr(0, 1000);

    auto out = Load(id, {}, 0, config);
    EXPECT_EQ(out->successes, 1);
    auto hits = server.HitsOf("/105_config.zip");
    ASSERT_EQ(hits.size(), 1u) << "downloaded once";
    // The installer did ask to resume at byte 1000. Success after that one request means the old
    // 1000 bytes were dropped, as keeping them in front of the whole file would have spoiled the
    // md5.
    EXPECT_EQ(hits[0].range, "bytes=1000-");
    EXPECT_EQ(fs::file_size(Books() + "/novel_105/chapter_config/big.bin"), big.size());
    EXPECT_FALSE(fs::exists(Books() + "/novel_105_chapter_config.zip.temp"));
}

// Each screen stops only the install it started: the story loading screen's
// install of a story goes while the reader's preload of the same story's next
// chapter carries on; and an abort that comes while a package is checked ends
// that install with its failure, never with its success.
TEST_F(NovelZipLoaderTest, AbortStopsOnlyTheInstallItsCallerOwns) {
    const int id = 106;
    auto chapters = Chapters(id, 0, 2);
    auto config = Package(id, "config");
    NovelZipLoader::InstallId preload = 0, loading = 0;
    auto preloaded = Load(id, chapters, 2, config, &preload, false);
    // Both installs need config, 0 and 1, and the preload also needs 2, so they overlap on the
    // same packages of one story.
    auto shown = Load(id, chapters, 1, config, &loading, false);
    ASSERT_NE(preload, loading);
    // Stops the install with the lower index; the id, and not the story, decides which one ends.
    NovelZipLoader::Abort(loading);
    ASSERT_TRUE(Pump([&] { return preloaded->Ended() && shown->Ended(); }));
    EXPECT_EQ(shown->failures, 1);
    EXPECT_EQ(preloaded->successes, 1) << "the preload goes on";
    // The abort neither made the preload miss a package nor made it fetch one twice.
    for (auto num : {"config", "0", "1", "2"})
        EXPECT_EQ(server.HitsOf("/106_" + std::string(num) + ".zip").size(), 1u) << num;

    // Aborted the moment its download is verified: the extraction already runs on the pool with the
    // removal of the archive, and the install still ends with its failure callback.
    const std::string localDir = Books() + "/checked";
    auto pkg = Package(id, "whole");
    int successes = 0, failures = 0;
    NovelZipLoader::InstallId checked = 0;
    // The handler that takes a number runs once the md5 has matched. It reads the id through a
    // reference, so it relies on running after this call has returned and stored it.
    checked = NovelZipLoader::LoadZipInternal(
        pkg.url, pkg.md5, Books() + "/checked.zip", localDir, nullptr, [&] { ++successes; },
        [&] { ++failures; }, nullptr, [&](double) { NovelZipLoader::Abort(checked); }, nullptr);
    ASSERT_TRUE(Pump([&] { return successes + failures > 0; }));
    // The files are in place, yet the caller hears a failure: after an abort, success is not
    // reported even if the work was finished.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    EXPECT_TRUE(fs::exists(localDir + "/chapter_whole/file0.json"))
        << "a verified package is installed whole";
    EXPECT_FALSE(fs::exists(Books() + "/checked.zip.temp"));
}

TEST_F(NovelZipLoaderTest, WholeStoryPackage) {
    const int id = 110;
    auto pkg = Package(id, "all", 2);
    // A whole-story package gets a folder of its own with the md5 in the name, apart from the
    // folder that chapter packages share.
    const std::string dir = Books() + "/novel_110_" + pkg.md5;
    struct Case {
        const char* name;
        std::string url;
        bool success;
    };
    // The order matters. The failed case must leave no folder, the second one creates it, and the
    // third finds it; its address would fail if it were asked, so success there means no request
    // was needed.
    const Case cases[] = {{"missing on the server", server.Url("pkg", "nothing.zip"), false},
                          {"installed", pkg.url, true},
                          {"already there", "http://127.0.0.1:1/never", true}};
    for (const auto& c : cases) {
        auto out = std::make_shared<Outcome>();
        NovelZipLoader::LoadZip(
            id, c.url, pkg.md5, [out](int) { out->starts++; }, [out](int, float p) { out->Progress(p); },
            [out](int, const std::string& d) {
                out->successes++;
                out->dir = d;
            },
            [out](int) { out->failures++; });
        ASSERT_TRUE(Pump([&] { return out->Ended(); })) << c.name;
        EXPECT_EQ(out->successes, c.success ? 1 : 0) << c.name;
        EXPECT_EQ(fs::exists(dir), c.success) << c.name;
        if (c.success) {
            EXPECT_EQ(out->dir, dir);
            // Also holds when the story was already there. Unlike LoadNovel with an empty queue,
            // this path reports a final progress of 1.
            EXPECT_FLOAT_EQ(out->Progress().back(), 1.0f);
        }
    }
    EXPECT_TRUE(fs::exists(dir + "/chapter_all/file1.json"));
    EXPECT_TRUE(Events("novel_load_chapter_start").empty()) << "no analytics for whole-story packages";
}

// Text stories arrive as pages of a chapter list plus the text of the chapter to open, cached as
// files in the story folder. The helpers are fixed to story 9.
class TextStoryTest : public NovelZipLoaderTest {
protected:
    // The index counts from 0 while chapter numbers count from 1: index 1 opens chapter 2, whose
    // id on the test server is 1002.
    std::shared_ptr<Outcome> LoadText(int chapterCnt, int chapterIndex) {
        auto out = std::make_shared<Outcome>();
        NovelZipLoader::LoadTxtChapterList(
            9, chapterCnt, chapterIndex, [out](int) { out->starts++; },
            [out](int, float p) { out->Progress(p); },
            [out](int, const std::string& dir, const std::vector<TextNovelChapter>& chapters) {
                out->successes++;
                out->dir = dir;
                out->chapters = chapters;
            },
            [out](int) { out->failures++; });
        EXPECT_TRUE(Pump([&] { return out->Ended(); }));
        return out;
    }
    static std::string Dir() { return PathUtil::DataPath() + "books/novel_9"; }
    // The cached text of chapter number n (chapter ids are 1000 + n on the test server).
    static std::string ContentText(int n) {
        std::ifstream in(Dir() + "/textNovel_chapter_" + std::to_string(1000 + n) + "_content.json");
        // A file that does not exist gives an empty string, so a missing text shows up as a failed
        // comparison.
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

// A page holds 50 chapters: 101 need three pages, 100 need two and a single one needs one.
TEST_F(TextStoryTest, PagesAndStepsByChapterCount) {
    struct Case {
        int chapters;
        size_t pages;
    };
    for (auto c : {Case{101, 3}, Case{100, 2}, Case{1, 1}}) {
        // Pages are cached in this folder, and those of the case before would lower the number of
        // requests.
        fs::remove_all(Dir());
        server.SetTextChapters(c.chapters);
        size_t before = server.HitsOf("/textnovel/chapter").size();
        auto out = LoadText(c.chapters, c.chapters - 1);
        ASSERT_EQ(out->successes, 1) << c.chapters;
        EXPECT_EQ(server.HitsOf("/textnovel/chapter").size() - before, c.pages) << c.chapters;
        auto progress = out->Progress();
        // One step per page and one more for the chapter text. With three pages the steps are
        // quarters, so the first value is 1/4.
        ASSERT_EQ(progress.size(), c.pages + 1) << c.chapters;
        EXPECT_FLOAT_EQ(progress[0], 1.0f / (c.pages + 1));
        EXPECT_FLOAT_EQ(progress.back(), 1.0f);
        ASSERT_EQ(out->chapters.size(), static_cast<size_t>(c.chapters));
        for (int i = 0; i < c.chapters; ++i) EXPECT_EQ(out->chapters[i].index, i + 1);
        EXPECT_EQ(ContentText(c.chapters), "Text of " + std::to_string(1000 + c.chapters));
    }
}

TEST_F(TextStoryTest, CachedPagesAreUsedAndAShortPageIsFetchedAgainWhenMoreChaptersExist) {
    // Sixty chapters make a full page of 50 and a second page of 10.
    server.SetTextChapters(60);
    ASSERT_EQ(LoadText(60, 0)->successes, 1);
    size_t fetched = server.HitsOf("/textnovel/chapter").size();
    EXPECT_EQ(fetched, 2u);
    // Index 55 is chapter 56 on the second page. Its text may still have to be fetched, so the
    // count covers page requests alone.
    ASSERT_EQ(LoadText(60, 55)->successes, 1);
    EXPECT_EQ(server.HitsOf("/textnovel/chapter").size(), fetched) << "both pages cached";

    // With 120 chapters the second page should be full, so the cached 10 are too few. A third page
    // with the last 20 is added.
    server.SetTextChapters(120);
    auto out = LoadText(120, 110);
    ASSERT_EQ(out->successes, 1);
    // Page 1 stays cached; page 2 held 10 and is fetched again; page 3 is new.
    EXPECT_EQ(server.HitsOf("/textnovel/chapter").size(), fetched + 2);
    ASSERT_EQ(out->chapters.size(), 120u);
    for (int i = 0; i < 120; ++i) ASSERT_EQ(out->chapters[i].index, i + 1) << "chapters keep page order";
}

TEST_F(TextStoryTest, AnEmptyChapterTextIsNotCached) {
    server.SetTextChapters(3);
    server.SendEmptyTexts(true);
    // An empty text does not fail the install, but it must not be written either, or the chapter
    // would stay blank once the server has the text.
    ASSERT_EQ(LoadText(3, 1)->successes, 1);
    EXPECT_FALSE(fs::exists(Dir() + "/textNovel_chapter_1002_content.json"));
    server.SendEmptyTexts(false);
    ASSERT_EQ(LoadText(3, 1)->successes, 1);
    EXPECT_EQ(ContentText(2), "Text of 1002");
    // Taken after the text was cached, so one more request for it would show in the next
    // comparison.
    size_t asked = server.HitsOf("/textnovel/content").size();
    ASSERT_EQ(LoadText(3, 1)->successes, 1);
    EXPECT_EQ(server.HitsOf("/textnovel/content").size(), asked) << "a cached text is used as it is";
}

TEST_F(TextStoryTest, FailuresEndCleanly) {
    server.SetTextChapters(3);
    struct Case {
        const char* name;
        int chapterCnt;
        int chapterIndex;
        // Number of the page the server refuses, or -1 to refuse none.
        int failPage;
        bool dirRemoved;
    };
    // A bad count or index is turned down with the folder untouched. A failed page request comes
    // after the work has begun, and then the whole folder is removed.
    const Case cases[] = {
        {"index past the list", 3, 3, -1, false},
        {"no chapters released", 0, 0, -1, false},
        {"negative index", 3, -1, -1, false},
        {"a page request fails", 3, 0, 1, true},
    };
    for (const auto& c : cases) {
        fs::create_directories(Dir());
        // A file the installer does not know about; if it is gone, the folder was deleted as a
        // whole.
        std::ofstream(Dir() + "/marker") << "x";
        // The server keeps this value from case to case, so it is set each time, also to -1.
        server.FailTextPage(c.failPage);
        auto out = LoadText(c.chapterCnt, c.chapterIndex);
        EXPECT_EQ(out->failures, 1) << c.name;
        EXPECT_EQ(!fs::exists(Dir() + "/marker"), c.dirRemoved) << c.name;
        fs::remove_all(Dir());
    }
}

}  // namespace

namespace {

// The fragments of a download used to cross the main thread on their way to
// the file, each batch waiting for a frame. They go from the network thread
// to the file's writer on the pool: the whole package reaches its file, and
// is extracted, while the main thread does nothing.
TEST_F(NovelZipLoaderTest, ADownloadReachesItsFileWithoutTheMainThread) {
    std::string big(6 << 20, '\0');
    // Varied contents keep the archive large; equal bytes would deflate to almost nothing and
    // leave little to download.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string bytes = zipcraft::Build({{"media/big.bin", big}, {"chat.json", "{}"}});
    server.Put("121_all.zip", bytes);
    const std::string localDir = Books() + "/idle";
    bool started = false;
    int successes = 0;
    NovelZipLoader::LoadZipInternal(
        server.Url("pkg", "121_all.zip"), engine::Md5Hex(bytes), Books() + "/idle.zip", localDir, nullptr,
        [&] { ++successes; }, nullptr, [&] { started = true; }, nullptr, nullptr);
    // The start callback needs the main thread, so frames are pumped up to here. From then on the
    // test just sleeps, and whatever happens to the file happens on other threads.
    ASSERT_TRUE(Pump([&] { return started; }));
    std::error_code ec;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // With an error code the call does not throw while the file is missing; it returns the largest
    // value, which differs from the expected size, and the loop goes on.
    while (std::chrono::steady_clock::now() < deadline &&
           fs::file_size(Books() + "/idle.zip.temp", ec) != bytes.size())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(fs::file_size(Books() + "/idle.zip.temp", ec), bytes.size());
    EXPECT_FALSE(fs::exists(localDir + "/media/big.bin")) << "nothing is extracted before the end is heard";
    // Pumping lets the end of the download reach the main thread, after which extraction and the
    // success callback follow.
    ASSERT_TRUE(Pump([&] { return successes > 0; }));
    EXPECT_EQ(fs::file_size(localDir + "/media/big.bin"), big.size());
}

// Download, md5, extraction and the archive's removal used to hop to the main
// thread between each step, each hop waiting for the next frame. Once the
// download's end has crossed, the rest runs on the pool with the main thread
// idle; only the end comes back. The package is one the streamed reader
// leaves to the whole-file extraction (stored entries whose sizes follow
// their data), so the extraction starts only after the md5 check.
TEST_F(NovelZipLoaderTest, AVerifiedPackageIsExtractedAndRemovedWithoutWaitingForTheMainThread) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int f = 0; f < 40; ++f)
        files.emplace_back("chapter_solo/file" + std::to_string(f) + ".json", std::string(200 + f, 'x'));
    // The last argument chooses stored over deflated entries, both with their sizes written after
    // the data.
    const std::string bytes = zipcraft::WithDescriptors(files, false);
    server.Put("120_solo.zip", bytes);
    ChapterResItem pkg;
    pkg.url = server.Url("pkg", "120_solo.zip");
    pkg.md5 = engine::Md5Hex(bytes);
    const std::string localDir = Books() + "/solo";
    bool verified = false;
    int successes = 0;
    // Of the optional handlers this passes success and the one called when the md5 has matched.
    // The failure handler is null, so a failed install would show as a wait that runs out.
    NovelZipLoader::LoadZipInternal(
        pkg.url, pkg.md5, Books() + "/solo.zip", localDir, nullptr, [&] { ++successes; }, nullptr, nullptr,
        [&](double) { verified = true; }, nullptr);
    // The last frames pumped before the idle phase: by now the download's end has been heard and
    // the md5 has matched.
    ASSERT_TRUE(Pump([&] { return verified; }));
    // The main thread does nothing from here until the files are in place and the archive gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits for the last file of the archive and for the archive's removal, which comes after the
    // extraction. The deadline ends the loop if either fails to happen.
    while (std::chrono::steady_clock::now() < deadline &&
           (!fs::exists(localDir + "/chapter_solo/file39.json") || fs::exists(Books() + "/solo.zip.temp")))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(fs::exists(localDir + "/chapter_solo/file39.json"));
    EXPECT_FALSE(fs::exists(Books() + "/solo.zip.temp"));
    EXPECT_EQ(successes, 0) << "the end waits for the main thread";
    ASSERT_TRUE(Pump([&] { return successes > 0; }));
    EXPECT_EQ(successes, 1);
}

// ---- Extraction while the package arrives ----

std::vector<std::string> FilesUnder(const std::string& root) {
    return qmtest::TempDir::FilesUnder(root);
}

// Builds at least 90000 bytes of records whose ids count up from the seed and wrap at 1000, so
// different seeds give different data.
std::string Chapter(int seed) {
    std::string text;
    while (text.size() < 90000)
        text += "{\"id\":" + std::to_string(seed++ % 1000) + ",\"text\":\"She looked up.\"},";
    return text;
}

// One archive and what should become of it. The archive is a function, so the bytes are built when
// its test runs and not when the table is made, which matters for the large ones.
struct PackageCase {
    const char* name;
    std::function<std::string()> archive;
    bool installs;
    std::vector<std::string> files = {};  // under the story's folder once installed
    // The archive is served as it is, and the installer is given another digest.
    bool wrongMd5 = false;
};

std::vector<PackageCase> PackageCases() {
    using zipcraft::Entry;
    // Makes one deflated entry and hands back its record beside the bytes, so that a case can
    // change the record before it goes into the central directory.
    auto deflated = [](const std::string& name, const std::string& data, uint32_t offset) {
        zipcraft::Record r{name, 8, zipcraft::Crc32(data), 0, static_cast<uint32_t>(data.size()), offset};
        const std::string packed = zipcraft::Deflate(data);
        // Has to be filled in before LocalHeader writes the record out; until the data is packed,
        // its size is not known.
        r.compressed = static_cast<uint32_t>(packed.size());
        return std::make_pair(r, zipcraft::LocalHeader(r) + packed);
    };
    return {
        {"good",
         [] {
             return zipcraft::Build({{"config/a.json", Chapter(1)}, {"chapter_1/chat.json", "{}"}});
         },
         true,
         {"chapter_1/chat.json", "config/a.json"}},
        {"wrong_md5",
         [] {
             return zipcraft::Build({{"config/a.json", Chapter(2)}});
         },
         false,
         {},
         true},
        {"deflated_with_sizes_after_the_data",
         [] {
             return zipcraft::WithDescriptors({{"config/a.json", Chapter(3)}, {"b.json", "{}"}}, true);
         },
         true,
         {"b.json", "config/a.json"}},
        {"stored_with_sizes_after_the_data",
         [] {
             return zipcraft::WithDescriptors({{"config/a.json", Chapter(4)}}, false);
         },
         true,
         {"config/a.json"}},
        {"escape",
         [] {
             // Climbs two levels, from the folder where files are unpacked past books to the data
             // directory, where the test looks for escaped.json. The ordinary entry before it must
             // not be left behind either.
             return zipcraft::Build({{"ok.json", "{}"}, {"../../escaped.json", "x"}});
         },
         false},
        {"link",
         [] {
             // 0120777 is the Unix mode of a symbolic link, so this entry would place a link to a
             // path outside the story.
             return zipcraft::Build({{"ok.json", "{}"}, {"link", "/etc/passwd", 0120777}});
         },
         false},
        {"bomb",
         [] {
             // 64 * 1048576 zero bytes, which deflate to a tiny part of that: a small download
             // that would fill the disk.
             return zipcraft::Build({{"ok.json", "{}"}, zipcraft::Zeros("zeros.bin", 64 << 20)});
         },
         false},
        {"overlap", [] { return zipcraft::SharedEntryBomb(Chapter(5), 4); }, false},
        {"local_and_central_differ",
         [deflated] {
             auto [record, bytes] = deflated("a.json", Chapter(6), 0);
             // The local header was already written with a.json, so the two descriptions of the
             // same entry now disagree about its name.
             record.name = "b.json";
             return zipcraft::Assemble(bytes, {record});
         },
         false},
        {"truncated",
         [] {
             const std::string whole = zipcraft::Build({{"a.json", Chapter(7)}, {"b.json", Chapter(8)}});
             // A zip keeps its central directory at the end, so cutting the last third removes it,
             // while the first entries still look complete as they arrive.
             return whole.substr(0, whole.size() * 2 / 3);
         },
         false},
    };
}

// Runs the same checks once per row of PackageCases.
class StreamedInstallTest : public NovelZipLoaderTest, public ::testing::WithParamInterface<PackageCase> {};

// Whatever the package, an unchecked or refused one leaves nothing under the
// story's name nor beside it, and a good one lands whole with nothing beside it.
TEST_P(StreamedInstallTest, OnlyACheckedPackageBecomesTheStorysFolder) {
    const PackageCase& c = GetParam();
    const int id = 130;
    const std::string bytes = c.archive();
    server.Put("130_all.zip", bytes);
    // The digest is that of the bytes actually served, broken or not. Apart from the wrong_md5
    // case the md5 check therefore passes, and a refusal must come from the archive's contents.
    const std::string md5 = c.wrongMd5 ? "0123456789abcdef0123456789abcdef" : engine::Md5Hex(bytes);
    auto out = std::make_shared<Outcome>();
    NovelZipLoader::LoadZip(
        id, server.Url("pkg", "130_all.zip"), md5, nullptr, [out](int, float p) { out->Progress(p); },
        [out](int, const std::string& d) {
            out->successes++;
            out->dir = d;
        },
        [out](int) { out->failures++; });
    ASSERT_TRUE(Pump([&] { return out->Ended(); }));
    EXPECT_EQ(out->successes, c.installs ? 1 : 0);
    const std::string dir = Books() + "/novel_130_" + md5;
    std::vector<std::string> left;
    // Looks at the top level of books, where the story folder, the archive, its temp file and the
    // unpacking folder would all show up.
    for (auto& e : fs::directory_iterator(Books())) left.push_back(e.path().filename().string());
    if (c.installs) {
        EXPECT_EQ(FilesUnder(dir), c.files);
        EXPECT_EQ(left, std::vector<std::string>{fs::path(dir).filename().string()}) << "nothing beside it";
        EXPECT_TRUE(std::is_sorted(out->progress.begin(), out->progress.end()));
        EXPECT_FLOAT_EQ(out->progress.back(), 1.0f);
    } else {
        EXPECT_EQ(out->failures, 1);
        EXPECT_TRUE(left.empty()) << "left: " << (left.empty() ? "" : left.front());
    }
    // The place the climbing entry points at; it must stay empty for every archive.
    EXPECT_FALSE(fs::exists(PathUtil::DataPath() + "escaped.json"));
}

INSTANTIATE_TEST_SUITE_P(Packages, StreamedInstallTest, ::testing::ValuesIn(PackageCases()),
                         [](const ::testing::TestParamInfo<PackageCase>& info) {
                             // GoogleTest puts this into the test's name, where letters, digits
                             // and underscores are allowed, so a new case needs a name without
                             // spaces.
                             return std::string(info.param.name);
                         });

// A chapter package goes into a story folder that exists already: a wrong one
// adds nothing to it, a good one merges in beside what is there.
TEST_F(NovelZipLoaderTest, AChapterPackageMergesIntoTheStoryOnlyOnceItsMd5Matched) {
    const int id = 131;
    auto config = Package(id, "config", 2);
    auto first = Load(id, {}, 0, config);
    ASSERT_EQ(first->successes, 1);
    auto chapters = Chapters(id, 0, 0);
    const std::string good = chapters[0].md5;
    chapters[0].md5 = "0123456789abcdef0123456789abcdef";
    // Config is already current, so chapter 0 is the one package due and the failure is its own.
    auto refused = Load(id, chapters, 0, config);
    EXPECT_EQ(refused->failures, 1);
    // Two files as before: the refused chapter was unpacked elsewhere, if at all, and did not
    // touch the story folder.
    EXPECT_EQ(FilesUnder(Books() + "/novel_131"),
              (std::vector<std::string>{"chapter_config/file0.json", "chapter_config/file1.json"}));
    // With the right digest the same package goes in, and the config files must survive the merge.
    chapters[0].md5 = good;
    auto merged = Load(id, chapters, 0, config);
    EXPECT_EQ(merged->successes, 1);
    EXPECT_EQ(FilesUnder(Books() + "/novel_131"),
              (std::vector<std::string>{"chapter_0/file0.json", "chapter_config/file0.json",
                                        "chapter_config/file1.json"}));
    EXPECT_FALSE(fs::exists(Books() + "/novel_131_chapter_0.zip.unpacking"));
}

// Files are extracted while the package still arrives, beside the story and
// never under its name; an abort half-way removes them (the partial archive
// stays for the resume), and so does the next install after a run that was
// killed half-way.
TEST_F(NovelZipLoaderTest, AnInstallStoppedHalfWayLeavesNothingExtracted) {
    const int id = 132;
    std::vector<zipcraft::Entry> entries;
    // Several fragments in each half, so some reach the extraction while the server holds the rest.
    for (int f = 0; f < 16; ++f)
        entries.emplace_back("media/f" + std::to_string(f) + ".bin",
                             Chapter(f) + Chapter(f + 1) + Chapter(f + 2) + Chapter(f + 3));
    const std::string bytes = zipcraft::Build(entries);
    server.Put("132_all.zip", bytes);
    const std::string md5 = engine::Md5Hex(bytes);
    const std::string dir = Books() + "/novel_132_" + md5;
    // Extraction goes into this sibling of the final folder, so the story's own name does not
    // appear until the package has been checked.
    const std::string unpacking = dir + ".zip.unpacking";
    auto out = std::make_shared<Outcome>();
    auto install = NovelZipLoader::LoadZip(
        id, server.Url("hold", "132_all.zip"), md5, nullptr, nullptr,
        [out](int, const std::string&) { out->successes++; }, [out](int) { out->failures++; });
    // Needs both: the server is holding back the rest, and at least one file is already unpacked.
    // That proves extraction does not wait for the complete archive.
    ASSERT_TRUE(Pump([&] { return server.Holding() && !FilesUnder(unpacking).empty(); }))
        << "the first half is extracted before the rest arrives";
    EXPECT_FALSE(fs::exists(dir));
    NovelZipLoader::Abort(install);
    // Lets the held response finish after the abort, so the late half arrives for an install that
    // has been given up and must change nothing.
    server.Release();
    ASSERT_TRUE(Pump([&] { return out->Ended(); }));
    EXPECT_EQ(out->failures, 1);
    EXPECT_FALSE(fs::exists(unpacking));
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_TRUE(fs::exists(dir + ".zip.temp")) << "kept for the resume";

    // A killed run leaves its half-extracted folder; the next install, here a resumed one, removes it.
    fs::create_directories(unpacking + "/media");
    std::ofstream(unpacking + "/media/stale.bin") << "stale";
    auto again = std::make_shared<Outcome>();
    NovelZipLoader::LoadZip(
        id, server.Url("pkg", "132_all.zip"), md5, nullptr, nullptr,
        [again](int, const std::string&) { again->successes++; }, [again](int) { again->failures++; });
    ASSERT_TRUE(Pump([&] { return again->Ended(); }));
    EXPECT_EQ(again->successes, 1);
    EXPECT_FALSE(fs::exists(unpacking));
    // A file from the old unpacking folder must not slip into the finished story; the folder is
    // emptied before use, not added to.
    EXPECT_FALSE(fs::exists(dir + "/media/stale.bin"));
    EXPECT_EQ(FilesUnder(dir).size(), entries.size());
    auto hits = server.HitsOf("/132_all.zip");
    ASSERT_FALSE(hits.empty());
    // The last request asked for a range, so the archive part kept after the abort was used, even
    // though its unpacked files were thrown away.
    EXPECT_FALSE(hits.back().range.empty()) << "the second install resumed";
}

}  // namespace
