// The home window's parts on the real "Home" package: story cells, the
// Stories tab's sections, the details dialog and its numbers.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>

#include "HomeFixtures.h"
#include "engine/EventBus.h"
#include "gui/GList.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPanel.h"
#include "home/BaseTokenBar.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "home/HomeView.h"
#include "home/NovelDetailsView.h"
#include "home/NovelItem.h"
#include "home/StoryView.h"
#include "model/HomeEvents.h"
#include "net/NetConfig.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/LoopbackHttpServer.h"
#include "support/PumpUntil.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

namespace fs = std::filesystem;

// The stored index starts at 0 and counts as one chapter reached, so index 0 of 10 gives 1/10, or
// 10 percent, for a text story. An interactive story divides by one more than its latest chapter,
// so the same index gives 1/11.
TEST(NovelItemProgress, PercentOfTheStoredChapter) {
    struct Case {
        NovelType type;
        int latest;
        int stored;
        std::optional<double> want;
    } cases[] = {
        {NovelType::Interactive, 10, -1, std::nullopt},  // nothing stored
        {NovelType::Interactive, 10, 0, 100.0 / 11},
        {NovelType::Text, 10, 0, 10.0},
        {NovelType::Text, 0, 0, std::nullopt},  // d = 0: no bar instead of a division by zero
        {NovelType::Text, 3, 7, 100.0},         // clamped
    };
    for (const Case& c : cases) {
        Novel novel;
        novel.novelType = c.type;
        novel.latestChapter = c.latest;
        const auto got = NovelItem::ProgressPercent(novel, c.stored);
        // Both sides must agree on having a value before either is dereferenced. The ASSERT leaves
        // the test on a mismatch, so the check of got below also covers want.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.latest << "/" << c.stored;
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-9);
        }
    }
}

// The text shows the stored index plus one, held at the latest chapter: stored 2 reads as chapter
// 3, while stored 5 of 5 would read as 6 and stays at 5.
TEST(NovelDetailsText, ChapterNeverPassesTheLatest) {
    struct Case {
        NovelType type;
        int latest;
        int stored;
        const char* want;
    } cases[] = {
        {NovelType::Text, 5, 2, "Chapter 3 of 5"},
        {NovelType::Interactive, 5, 5, "Chapter 5 of 5"},
        {NovelType::Text, 5, 5, "Chapter 5 of 5"},
    };
    for (const Case& c : cases) {
        Novel novel;
        novel.novelType = c.type;
        novel.latestChapter = c.latest;
        EXPECT_EQ(NovelDetailsView::ChapterText(novel, c.stored), c.want);
    }
}

// The text splits at its commas into four entries, and the blank one becomes a null pointer
// instead of being dropped. Code that walks the list therefore has to check each entry before it
// reads the word or the colour.
TEST(CategoryTags, ABlankWordKeepsItsPlaceAndTheNextWordItsOwnColour) {
    const auto words = SplitCategoryTags("Romance, ,Mystery,Drama");
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0]->word, "Romance");
    EXPECT_FALSE(words[1]);
    EXPECT_EQ(words[2]->word, "Mystery");
    // The expected colour is asked for by the word itself, not by its place in the list. The check
    // holds as long as the function gives the same first colour each time it is called with the
    // same word.
    EXPECT_EQ(words[2]->color, HomeControl::FetchCategoryRandomColor("Mystery").front());
    EXPECT_TRUE(SplitCategoryTags("").empty());
    // The icon name is the category in lower case with the slash gone and a single space left
    // between the words.
    EXPECT_EQ(CategoryItem::IconUrl("Love / Drama"), "ui://Home/love drama");
}

class HomeWindowTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        fs::copy(engine::AssetsDir() + "/ui/Home", assets.Path() + "/ui/Home", fs::copy_options::recursive);
        ViewFactory::Register<HomeView>("HomeView");
        ViewFactory::Register<StoryView>("StoryView");
        ViewFactory::Register<BaseTokenBar>("BaseTokenBar");
        ViewFactory::Register<NovelDetailsView>("NovelDetailsView");
        // HomeData is a singleton that outlives a test, so sections, stories and the tab left by
        // an earlier test would otherwise show up in the next window.
        HomeData::Inst().novelListList.clear();
        HomeData::Inst().categoryNovelDic.clear();
        HomeData::Inst().allNovelDic.clear();
        HomeData::Inst().lastReadNovelIdList.clear();
        HomeData::Inst().storyBannerList.reset();
        HomeData::Inst().recommendNovel.reset();
        HomeData::Inst().TabIndex = 0;
        LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
    }
    // Enters a section in both places: the ordered list of sections and the dictionary by category
    // name. Story ids run upward from firstId, so two sections in one test need ranges that do not
    // overlap if their stories are to stay distinct.
    void AddSection(const std::string& name, CategoryShowType type, int count, int firstId = 1) {
        std::vector<NovelPtr> list;
        for (int i = 0; i < count; ++i) list.push_back(hometest::MakeNovel(firstId + i));
        NovelList section = hometest::MakeSection(name, static_cast<int>(type), list);
        HomeData::Inst().novelListList.push_back(section);
        HomeData::Inst().SetCategoryNovelList(name, section);
    }
    // The Stories tab has no panel of its own here: its StoryView is a component on the home
    // window's owner. The result is null while the window is not open.
    StoryView* Stories() {
        gui::UIPanel* panel = UIMgr::Inst().GetView("HomeView");
        return panel ? panel->Owner().GetComponent<StoryView>() : nullptr;
    }
};

// The first three stories go to the top cells and the others to the list: 10 stories fill 3 cells
// and leave 7 items, while 2 stories fill two cells and leave the list empty.
TEST_F(HomeWindowTest, RankingSectionsShowTopThreeAndTheRestInTheList) {
    struct Case {
        int stories;
        int shownTop;
        int listItems;
    } cases[] = {{2, 2, 0}, {3, 3, 0}, {10, 3, 7}};
    for (const Case& c : cases) {
        // The section of the previous case has the same name, so both containers are emptied
        // before the next one is added.
        HomeData::Inst().novelListList.clear();
        HomeData::Inst().categoryNovelDic.clear();
        AddSection("Top", CategoryShowType::Rank, c.stories);
        ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
        StoryView* view = Stories();
        ASSERT_TRUE(view && view->isInit);
        int shown = 0;
        // A missing cell counts as not shown, and each visible one adds 1.
        for (TopRankNovelItem* item : view->topRankNovelItems) shown += item && item->Visible();
        EXPECT_EQ(shown, c.shownTop) << c.stories;
        // Looking up a missing name with [] inserts a null list, so this has to be checked before
        // NumItems is called on it.
        ASSERT_TRUE(view->novelsItemListDic["Top"]);
        EXPECT_EQ(view->novelsItemListDic["Top"]->NumItems(), c.listItems) << c.stories;
        UIMgr::Inst().CloseView("HomeView");
        env.RunFrames(1);
    }
}

TEST_F(HomeWindowTest, SectionsWithoutStoriesAreLeftOutAndUpdatesShowAtMostEight) {
    AddSection("Popular", CategoryShowType::Common, 20);
    // This section goes into the ordered list alone, with no stories and no entry in the category
    // dictionary.
    HomeData::Inst().novelListList.push_back(hometest::MakeSection("Ghost", 1, {}));
    // Ids start at 100 to stay clear of the 1 to 20 that the first section uses.
    AddSection("Later", CategoryShowType::Common, 2, 100);
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    env.RunSeconds(1.0);
    StoryView* view = Stories();
    ASSERT_TRUE(view);
    // The lookup uses count because [] would create the very entry whose absence is being checked.
    EXPECT_EQ(view->novelsItemListDic.count("Ghost"), 0u);
    EXPECT_EQ(view->novelsItemListDic.count("Later"), 1u);
    EXPECT_EQ(view->novelsItemListDic["Popular"]->NumItems(), 20);
    // The list is read straight after Send with no frame in between, so the handler has to finish
    // its work inside the call. The window first builds all 20 cells, and the update then cuts
    // them to 8.
    engine::EventBus::Inst().Send(NovelsItemUpdateEvent{"Popular", CategoryShowType::Common});
    EXPECT_EQ(view->novelsItemListDic["Popular"]->NumItems(), 8);
}

TEST_F(HomeWindowTest, ASectionOfTheRecentBooksKindShowsItsCellsWithoutTheLoadingText) {
    AddSection("For You", CategoryShowType::My, 3);
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    env.RunSeconds(1.0);
    StoryView* view = Stories();
    ASSERT_TRUE(view);
    gui::GList* list = view->novelsItemListDic["For You"];
    ASSERT_TRUE(list);
    EXPECT_EQ(list->NumItems(), 3);
    // The loading text is a sibling of the list under the section's root, so it is reached through
    // the list's parent.
    gui::GObject* loading = list->Parent()->GetChild("loading");
    ASSERT_TRUE(loading);
    EXPECT_FALSE(loading->Visible()) << "nothing loads in a catalogue section";
}

TEST_F(HomeWindowTest, ABannersStoryArrivingAfterTheHomeWindowClosedOpensNoDetails) {
    // The service holds the story's details until the test lets them go.
    qmtest::LoopbackHttpServer service;
    // The handler keeps its own copy of the shared future and blocks on it until the test sets the
    // promise. If an ASSERT ends the test early, the promise is destroyed before the service
    // declared above it; that makes the future ready and lets a waiting handler finish.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The server's thread counts and the test's thread reads, hence the atomic.
    std::atomic<int> asked{0};
    auto handler = [&, released](const httplib::Request& req, httplib::Response& res) {
        if (req.path.find("getdetail") != std::string::npos) {
            ++asked;
            released.wait();
            res.set_content(R"({"errno":0,"errmsg":"","data":{"id":77,"title":"Late","latestChapter":3}})",
                            "application/json");
            return;
        }
        // Other requests are answered at once with empty data, so the home window's own calls do
        // not wait on the promise.
        res.set_content(R"({"errno":0,"errmsg":"","data":{}})", "application/json");
    };
    service.server.Get(".*", handler);
    service.server.Post(".*", handler);
    // One request per connection: nothing holds the server open when the test ends.
    service.server.set_keep_alive_max_count(1);
    service.Start();
    // The address is set before the window opens, so that requests made while it opens reach the
    // local service as well.
    NetConfig::baseUrl = service.Url();
    AddSection("Popular", CategoryShowType::Common, 3);
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    env.RunSeconds(1.0);
    StoryView* view = Stories();
    ASSERT_TRUE(view && view->bannerView);
    view->bannerView->OnBannerClick({1, "Late", 1, 1, "77", ""});
    // The window may close only once the request has reached the service. Closing it earlier would
    // not test an answer that arrives late.
    ASSERT_TRUE(qmtest::PumpUntil([&] { return asked == 1; }));
    UIMgr::Inst().CloseView("HomeView");
    env.RunFrames(1);
    release.set_value();
    // The story's entry in HomeData shows that the answer was received and handled. Without this
    // wait the final check could pass merely because nothing had arrived yet.
    ASSERT_TRUE(qmtest::PumpUntil([] { return HomeData::Inst().GetNovelById("77") != nullptr; }));
    // These frames give a details window that the answer might open the time to appear.
    env.RunFrames(5);
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("NovelDetailsView"));
}

TEST_F(HomeWindowTest, DetailsShowTheWishStateAndALikeTwiceReturnsTheCount) {
    NovelPtr novel = hometest::MakeNovel(7, "Wished");
    novel->latestChapter = 0;
    novel->voteNum = 10;
    novel->novelType = NovelType::Text;  // the service is not told of text stories
    // A chapter index is stored although the story has no chapter yet, which shows that a latest
    // chapter of 0 decides the state before reading progress does.
    LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(7), 1);
    ASSERT_TRUE(UIMgr::Inst().OpenView("NovelDetailsView"));
    NovelDetailsView* view = NovelDetailsView::Opened();
    ASSERT_TRUE(view);
    view->InitView(novel);
    EXPECT_EQ(view->uiType, NovelUiType::WISH);
    EXPECT_EQ(view->playText->Text(), "Stay Tuned");
    EXPECT_FLOAT_EQ(view->playArea->Alpha(), 0.3f);
    EXPECT_FALSE(view->playArea->Touchable());
    // A like is a toggle: the count goes from 10 to 11 and back to 10, and the second call also
    // leaves the stored like flag false or absent.
    view->OnLikeBtnClick();
    EXPECT_EQ(novel->voteNum, 11);
    EXPECT_EQ(view->wishCnt->Text(), "11");
    view->OnLikeBtnClick();
    EXPECT_EQ(novel->voteNum, 10);
    EXPECT_FALSE(LocalStorage::GetBool(LocalStorageKeys::GetNovelLikeKey(7), false));

    // The same view is filled again with each new state. With three chapters the stored index
    // makes it a resume, and once that index is removed the button reads "Play".
    novel->latestChapter = 3;
    view->InitView(novel);
    EXPECT_EQ(view->uiType, NovelUiType::RESUME);
    LocalStorage::Remove(LocalStorageKeys::GetChapterIndexKey(7));
    view->InitView(novel);
    EXPECT_EQ(view->playText->Text(), "Play");
}

}  // namespace
