// Installs the sample stories from the development service, as the app does:
// each story kind, a download cut half-way and then resumed, and a package
// whose md5 does not match refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "DevService.h"
#include "SampleGenerator.h"
#include "engine/Preferences.h"
#include "net/NetConfig.h"
#include "net/NetMgr.h"
#include "storage/FilesTestSupport.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/PathUtil.h"
#include "story/NovelZipLoader.h"

namespace fs = std::filesystem;

namespace {

// Runs the real install path against a development service on this machine. The suite generates
// the sample content once and starts one service; each test then points the network client at it.
// Tests fetch a story record through Details(), hand its addresses and md5 values to
// NovelZipLoader, and pump until a success or failure callback has come. What was installed is
// judged by the directory reported and by the md5 values kept in LocalStorage. These ids must
// match stories the sample generator writes.
constexpr int INTERACTIVE_ID = 101, CHAT_ID = 201, TEXT_ID = 301;

class DevServiceInstallTest : public filestest::DataDirTest {
protected:
    // One service for the suite: stopping it waits for the client's idle keep-alive connections.
    static void SetUpTestSuite() {
        // The process id keeps test processes running side by side out of each other's
        // directories. The removal below clears what an earlier process with the same id may have
        // left.
        suiteDir = new std::string(fs::temp_directory_path() / ("qm_story_e2e_" + std::to_string(getpid())));
        fs::remove_all(*suiteDir);
        std::string error;
        // If generation fails, the assertion returns before the service is created, the pointer
        // stays null, and SetUp() then fails the tests instead of letting them use it.
        ASSERT_TRUE(samplegen::GenerateSampleContent(*suiteDir + "/content", &error)) << error;
        devservice::ServiceOptions options;
        // Port 0 lets the system choose a free port, so the address is known only after Start()
        // and is read from Origin() in SetUp().
        options.port = 0;
        options.contentDir = *suiteDir + "/content";
        options.stateDir = *suiteDir + "/state";
        // The content has just been generated above, so the service must serve exactly that and
        // not make its own.
        options.generateIfEmpty = false;
        options.quiet = true;
        service = new devservice::DevService(options);
        ASSERT_TRUE(service->Start(&error)) << error;
    }
    static void TearDownTestSuite() {
        // The service goes before its directories do, because its content and state live under
        // them.
        delete service;
        service = nullptr;
        fs::remove_all(*suiteDir);
        delete suiteDir;
    }

    void SetUp() override {
        DataDirTest::SetUp();
        ASSERT_TRUE(service);
        engine::Preferences::Inst().Open();
        NetConfig::baseUrl = service->Origin();
    }

    // Fetches a story record and blocks until either callback has run. On failure it records a
    // non-fatal error and returns null, so callers must assert on the pointer before using it.
    std::shared_ptr<Novel> Details(int id) {
        std::shared_ptr<Novel> novel;
        bool failed = false;
        NetMgr::GetNovelDetail(
            id, 0, [&](std::shared_ptr<Novel> n) { novel = std::move(n); },
            [&](const std::string&) { failed = true; });
        EXPECT_TRUE(Pump([&] { return novel || failed; }));
        EXPECT_TRUE(novel) << "details of story " << id;
        return novel;
    }

    // Counts outcomes instead of storing a flag, so that a test expecting exactly 1 also notices a
    // success reported twice before the result is read.
    struct Result {
        int successes = 0, failures = 0;
        std::string dir;
        size_t chapters = 0;
        bool Ended() const { return successes + failures > 0; }
    };

    Result InstallInteractive(const Novel& novel, int chapterIdx) {
        // The callbacks share ownership of the result, so one that arrives after the wait has
        // timed out still writes to live memory.
        auto result = std::make_shared<Result>();
        NovelZipLoader::LoadNovel(
            novel.id, novel.title, novel.novelVersion, novel.chapter, chapterIdx, novel.md5, novel.dataUrl,
            novel.dataMd5, nullptr, nullptr,
            [result](int, const std::string& dir) {
                result->successes++;
                result->dir = dir;
            },
            [result](int) { result->failures++; });
        EXPECT_TRUE(Pump([&] { return result->Ended(); }, 60));
        return *result;
    }

    static std::string PathOf(const std::string& url) {
        auto scheme = url.find("://");
        auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
        return slash == std::string::npos ? url : url.substr(slash);
    }

    static inline std::string* suiteDir = nullptr;
    static inline devservice::DevService* service = nullptr;
};

TEST_F(DevServiceInstallTest, EachSampleStoryKindInstalls) {
    auto interactive = Details(INTERACTIVE_ID);
    ASSERT_TRUE(interactive);
    ASSERT_FALSE(interactive->chapter.empty());
    // The emptiness check above keeps this index from becoming -1.
    const int last = static_cast<int>(interactive->chapter.size()) - 1;
    auto installed = InstallInteractive(*interactive, last);
    ASSERT_EQ(installed.successes, 1);
    EXPECT_EQ(installed.dir, PathUtil::DataPath() + "books/novel_101");
    EXPECT_FALSE(fs::is_empty(installed.dir));
    // Looking the story up again with the same record must lead to the directory the install
    // reported.
    EXPECT_EQ(NovelZipLoader::GetNovelDir(interactive->id, interactive->dataUrl, interactive->dataMd5,
                                          interactive->chapter, last, interactive->md5),
              installed.dir);

    auto chat = Details(CHAT_ID);
    ASSERT_TRUE(chat);
    auto chatResult = std::make_shared<Result>();
    NovelZipLoader::LoadZip(
        chat->id, chat->resUrl, chat->md5, nullptr, nullptr,
        [chatResult](int, const std::string& dir) {
            chatResult->successes++;
            chatResult->dir = dir;
        },
        [chatResult](int) { chatResult->failures++; });
    ASSERT_TRUE(Pump([&] { return chatResult->Ended(); }, 60));
    ASSERT_EQ(chatResult->successes, 1);
    // A chat story's directory carries the package md5 in its name, whereas the interactive one is
    // named by id alone.
    EXPECT_EQ(chatResult->dir, PathUtil::DataPath() + "books/novel_201_" + chat->md5);
    EXPECT_FALSE(fs::is_empty(chatResult->dir));

    auto text = Details(TEXT_ID);
    ASSERT_TRUE(text);
    auto textResult = std::make_shared<Result>();
    NovelZipLoader::LoadTxtChapterList(
        text->id, text->latestChapter, 0, nullptr, nullptr,
        [textResult](int, const std::string& dir, const std::vector<TextNovelChapter>& c) {
            textResult->successes++;
            textResult->dir = dir;
            textResult->chapters = c.size();
        },
        [textResult](int) { textResult->failures++; });
    ASSERT_TRUE(Pump([&] { return textResult->Ended(); }, 60));
    ASSERT_EQ(textResult->successes, 1);
    EXPECT_EQ(textResult->chapters, static_cast<size_t>(text->latestChapter));
}

TEST_F(DevServiceInstallTest, ACutDownloadFailsAndTheNextAttemptCompletes) {
    auto novel = Details(INTERACTIVE_ID);
    ASSERT_TRUE(novel);
    devservice::FaultRule cut;
    cut.path = PathOf(novel->dataUrl);
    cut.cutAfterBytes = 2048;
    // The rule applies once, so the second attempt below gets the whole package without the rule
    // being cleared.
    cut.times = 1;
    service->Faults().Set(cut);
    auto first = InstallInteractive(*novel, 0);
    EXPECT_EQ(first.failures, 1);
    // The md5 is recorded only for a finished package; were it stored after the cut, the story
    // could pass for installed.
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetNovelChapterMetaKey(novel->id, "config")), "");
    auto second = InstallInteractive(*novel, 0);
    EXPECT_EQ(second.successes, 1);
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetNovelChapterMetaKey(novel->id, "config")),
              novel->dataMd5);
}

TEST_F(DevServiceInstallTest, APackageWithTheWrongMd5IsRefusedAndItsTempFileRemoved) {
    auto novel = Details(INTERACTIVE_ID);
    ASSERT_TRUE(novel);
    // The change goes into a copy, so the original record still holds the true values for the
    // checks at the end.
    Novel tampered = *novel;
    // Picks a well-formed md5 of 32 characters that is sure to differ: all 'a', or all 'b' should
    // the real one happen to be all 'a'. Only the chapter's value changes, so the config package
    // still installs first.
    tampered.chapter[0].md5 =
        tampered.chapter[0].md5 == std::string(32, 'a') ? std::string(32, 'b') : std::string(32, 'a');
    auto result = InstallInteractive(tampered, 0);
    EXPECT_EQ(result.failures, 1);
    EXPECT_FALSE(fs::exists(PathUtil::DataPath() + "books/novel_101_chapter_0.zip.temp"));
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetNovelChapterMetaKey(novel->id, "0")), "");
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetNovelChapterMetaKey(novel->id, "config")),
              novel->dataMd5)
        << "the config package before it stays installed";
}

}  // namespace
