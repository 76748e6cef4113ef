// The catalogue requests against the real development service and its sample
// stories (generated once for the whole binary).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DevService.h"
#include "engine/Settings.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "home/HomeFixtures.h"
#include "net/LoopbackServer.h"
#include "net/NetConfig.h"
#include "story/NovelZipLoader.h"
#include "support/TempDir.h"
#include "support/TestEnv.h"

namespace {

using hometest::Ids;
using nettest::PumpUntil;

// The service is a static of the suite, started once and shared by its tests, while each test sets
// up the home data again and points the production address at that service. Answers arrive through
// callbacks, so the tests follow one pattern: send a request, let a callback set a flag, pump
// until the flag is set, then look at HomeData.
class HomeDevServiceTest : public qmtest::EngineTest {
protected:
    static inline std::unique_ptr<qmtest::TempDir> state;
    static inline std::unique_ptr<devservice::DevService> service;
    HomeData& home = HomeData::Inst();

    // The sample content is generated once per build of this binary and shared by
    // the test processes; a lock keeps parallel processes from writing it at once.
    static void SetUpTestSuite() {
        namespace fs = std::filesystem;
        const fs::path contentDir = QM_HOME_TEST_CONTENT;
        // Only the parent is made here. The lock file lies beside the content directory, not
        // inside it, so the removal below cannot take the lock file away while it is held.
        fs::create_directories(contentDir.parent_path());
        // The file is created by whichever process comes first and is left in place afterwards, so
        // that later processes lock the same one.
        int lock = ::open((contentDir.string() + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
        ASSERT_GE(lock, 0);
        ::flock(lock, LOCK_EX);
        // With an error code the file calls report trouble without throwing, so a failed check
        // cannot leave this function while the lock is held.
        std::error_code ec;
        const fs::path catalogue = contentDir / "catalogue.json";
        // The link /proc/self/exe leads to the running binary. A catalogue written at 10:00 is
        // dropped when the binary was built at 10:05, and kept when the binary dates from 9:55.
        // With no catalogue the first test fails and nothing is removed.
        if (fs::exists(catalogue, ec) &&
            fs::last_write_time(catalogue, ec) < fs::last_write_time("/proc/self/exe", ec))
            fs::remove_all(contentDir, ec);  // made by an older build

        state = std::make_unique<qmtest::TempDir>("qm-home-service");
        devservice::ServiceOptions options;
        // Port 0 asks the system for a free port, which lets parallel processes each run a
        // service. The tests therefore take the address from Origin() and never assume one.
        options.port = 0;
        options.contentDir = contentDir.string();
        options.stateDir = state->Path();
        options.quiet = true;
        service = std::make_unique<devservice::DevService>(options);
        std::string error;
        // The result is kept and asserted only after the unlock. ASSERT_TRUE returns at once on
        // failure, which here would leave the lock held and other processes waiting.
        const bool started = service->Start(&error);
        ::flock(lock, LOCK_UN);
        ::close(lock);
        ASSERT_TRUE(started) << error;
    }
    static void TearDownTestSuite() {
        // The service was given the path of the state directory, so it has to go before the
        // directory object does.
        service.reset();
        state.reset();
    }

    void SetUp() override {
        HomeData::FillSlots();
        // The pointer is still null if the lock file could not be opened. The check comes before
        // Origin() is called through it.
        ASSERT_NE(service, nullptr);
        home.Init();
        NetConfig::ResetForTests();
        // The address goes into the settings after the reset and before NetConfig::Init, so the
        // network configuration starts with the test service in place.
        engine::Settings::Inst().Set("server.url.production", service->Origin());
        NetConfig::Init();
    }
    void TearDown() override { NetConfig::ResetForTests(); }

    // Fetches the home answer and waits for it; the other tests on the catalogue call this first
    // because they read the sections and categories it fills in. It returns void because
    // ASSERT_TRUE can only be used in such a function.
    void LoadHome() {
        bool done = false;
        HomeControl::GetNovelList([&](std::shared_ptr<NovelLists>) { done = true; },
                                  [&](const std::string& m) {
                                      // An error also ends the wait, so the test reports the
                                      // message it was given and not just that the pump gave up.
                                      ADD_FAILURE() << m;
                                      done = true;
                                  });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
    }
};

TEST_F(HomeDevServiceTest, StartUpLoadsTheCatalogueAndTheStoryBanners) {
    LoadHome();
    // Counted in epoch seconds. A time left at zero fails this bound.
    EXPECT_GT(home.unixTime, 1'700'000'000);
    EXPECT_FALSE(home.GetNovelListList().empty());
    EXPECT_FALSE(home.GetWeeklyUpdateCategory().empty());
    EXPECT_FALSE(home.limitCategory.empty());
    ASSERT_NE(home.GetCategoryNovelList(home.GetWeeklyUpdateCategory()), nullptr);
    EXPECT_FALSE(home.GetCategoryList().list.empty());
    // The limited-free stories of a fresh service all have time left.
    home.UpdateLimitFreeCategoryItem();
    // The lookup gives a pointer, so it is checked before the loop dereferences it.
    ASSERT_NE(home.GetCategoryNovelList(home.limitCategory), nullptr);
    for (const auto& n : *home.GetCategoryNovelList(home.limitCategory))
        EXPECT_GT(n->limitFreeTime, 0) << n->id;

    bool done = false;
    // No error callback is passed here; a request that fails shows up as the wait below ending
    // without the flag.
    HomeControl::GetBannerList(1, [&](std::shared_ptr<BannerList>) { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    ASSERT_NE(home.GetStoryBannerList(), nullptr);
    EXPECT_FALSE(home.GetStoryBannerList()->list.empty());
}

TEST_F(HomeDevServiceTest, CategoryPagesRunToTheEndAndClearStartsAgain) {
    LoadHome();
    // The sample category "All" holds every story: more than one page.
    std::optional<NovelCategory> biggest;
    // The category is copied into the optional, so it does not depend on the list in HomeData
    // while the requests below change that data.
    for (const auto& c : home.GetCategoryList().list)
        if (c.category == "All") biggest = c;
    ASSERT_TRUE(biggest.has_value());

    size_t pages = 0;
    // Each round asks for one more page until the data says the category is complete. The limit of
    // 10 ends the loop if that never happens.
    while (!home.GetCategoryNovelPage(biggest->category).isCompleted && pages < 10) {
        bool done = false;
        HomeControl::GetCategoryNovelList(
            *biggest, false, [&](const std::string&) { done = true; },
            [&] {
                ADD_FAILURE();
                done = true;
            });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
        ++pages;
    }
    // At least two requests must have been needed; otherwise the check that the list shrinks after
    // a clear would prove nothing.
    ASSERT_GE(pages, 2u);
    const size_t all = home.GetCategoryNovelList(biggest->category)->size();
    EXPECT_GT(all, static_cast<size_t>(HomeData::PAGE_SIZE));

    bool done = false;
    // Passing true drops the pages loaded so far and fetches from the start. Only the first page
    // is then held, so the list is back to PAGE_SIZE entries and the index stands at 2, the page
    // to ask for next.
    HomeControl::GetCategoryNovelList(*biggest, true, [&](const std::string&) { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_EQ(home.GetCategoryNovelList(biggest->category)->size(), static_cast<size_t>(HomeData::PAGE_SIZE));
    EXPECT_EQ(home.GetCategoryNovelPage(biggest->category).index, 2);
}

TEST_F(HomeDevServiceTest, SectionPagesMergeWithTheHomeSectionById) {
    LoadHome();
    const NovelList& section = home.GetNovelListList().front();
    // The ids are copied out before the request, since the list itself may change when the answer
    // is merged.
    const auto before = Ids(*home.GetCategoryNovelList(section.name));
    bool done = false;
    // Both callbacks merely end the wait. The outcome is judged by the ids and the completed mark
    // below.
    HomeControl::GetCategoryNovelListInStory(
        section.name, false, [&] { done = true; }, [&] { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    // The section's first page came with the home answer: nothing new is added.
    EXPECT_EQ(Ids(*home.GetCategoryNovelList(section.name)), before);
    EXPECT_TRUE(home.GetCategoryNovelPage(section.name).isCompleted);
}

TEST_F(HomeDevServiceTest, RecentBooksAndInstalledStoriesComeBackWithTheirRecords) {
    LoadHome();
    const auto ids = Ids(*home.GetCategoryNovelList(home.GetNovelListList().front().name));
    ASSERT_GE(ids.size(), 2u);
    home.lastReadNovelList.clear();
    // The later addition comes first in the result: adding ids[1] and then ids[0] must give
    // ids[0], ids[1].
    home.AddLastReadNovelIdList(ids[1]);
    home.AddLastReadNovelIdList(ids[0]);
    // Only the loaded records are cleared, not the remembered ids, so the request has to bring the
    // stories back from the ids alone.
    home.lastReadNovelList.clear();
    bool done = false;
    HomeControl::GetLastReadNovelList([&] { done = true; },
                                      [&] {
                                          ADD_FAILURE();
                                          done = true;
                                      });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_EQ(Ids(home.GetLastReadNovelList()), (std::vector<int>{ids[0], ids[1]}));

    const std::string books = NovelZipLoader::GetNovelsDir();
    // Makes a story directory with one file of the given size. The stream is a temporary, so the
    // file is closed and fully written when the statement ends.
    auto install = [&](const std::string& dir, size_t bytes) {
        std::filesystem::create_directories(books + "/" + dir);
        std::ofstream(books + "/" + dir + "/f.bin", std::ios::binary) << std::string(bytes, 'z');
    };
    // The first story gets two directories, one plain and one with a suffix. They must come back
    // as one record with 10 + 20 = 30 bytes, so three directories give two stories.
    install("novel_" + std::to_string(ids[0]), 10);
    install("novel_" + std::to_string(ids[0]) + "_00112233445566778899aabbccddeeff", 20);
    install("novel_" + std::to_string(ids[1]), 5);
    // Stays empty until the callback delivers, which keeps a missing list apart from an empty one.
    std::optional<std::vector<NovelPtr>> local;
    done = false;
    HomeControl::GetLocalNovelListAsync(
        this,
        [&](std::optional<std::vector<NovelPtr>> list) {
            local = std::move(list);
            done = true;
        },
        [&] {
            ADD_FAILURE();
            done = true;
        });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    ASSERT_TRUE(local.has_value());
    ASSERT_EQ(local->size(), 2u);
    for (const auto& n : *local) EXPECT_EQ(n->localNovelDir.size, n->id == ids[0] ? 30 : 5) << n->id;
}

TEST_F(HomeDevServiceTest, StoryDetailsOfAnUnknownStoryFail) {
    bool failed = false;
    // Only the error callback sets the flag. An answer with a story is recorded as a failure and
    // does not end the wait.
    HomeControl::GetNovelDetail(
        987'654, [&](NovelPtr) { ADD_FAILURE(); }, [&](const std::string&) { failed = true; });
    ASSERT_TRUE(PumpUntil([&] { return failed; }));
}

}  // namespace
