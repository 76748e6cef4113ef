// Story cells on the real "Home" layouts: the ranking medals, and a cell
// reused for another story listening for it alone, once.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "HeldPictureServer.h"
#include "HomeFixtures.h"
#include "engine/EventBus.h"
#include "gui/GLoader.h"
#include "gui/GProgressBar.h"
#include "gui/NTexture.h"
#include "gui/UIPackage.h"
#include "home/HomeData.h"
#include "home/HomeView.h"
#include "home/NovelItem.h"
#include "model/HomeEvents.h"
#include "model/ReadEvents.h"
#include "storage/FileUtil.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/PumpUntil.h"
#include "ui/CommonLoadUtil.h"
#include "ui/UiTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Builds single story cells from the Home package and fills them through InitView, mostly several
// times on one cell, as a scrolling list would. After each fill the tests check that nothing of
// the former story remains: medal, tag, cover, progress bar or event handler. Cells take part of
// their state from shared places, namely HomeData, LocalStorage and the event bus, so the tests
// set those up before the fill or the event that makes a cell read them.
class NovelItemTest : public uitest::UiTest {
protected:
    // The cell classes must be registered before a test calls Make, which needs the created object
    // to be of the C++ class it asks for.
    void SetUp() override {
        UiTest::SetUp();
        fs::copy(engine::AssetsDir() + "/ui/Home", assets.Path() + "/ui/Home", fs::copy_options::recursive);
        gui::UIPackage::AddPackage("Home");
        HomeView::RegisterCellClasses();
    }
    // The cast gives null when the layout is missing or its object is of another class, so callers
    // assert on the result before using it.
    template <class T>
    static std::shared_ptr<T> Make(const std::string& layout) {
        return std::dynamic_pointer_cast<T>(gui::UIPackage::CreateObject("Home", layout));
    }
    std::shared_ptr<ResLoader> loader = std::make_shared<ResLoader>();
};

// Places are counted from zero but shown from one: index 3 shows "4" and index 9 shows "10". One
// cell goes through all cases, and the closing return to index 0 checks that the medal comes back
// and the number hides again.
TEST_F(NovelItemTest, TheFirstThreeGetAMedalAndARefilledCellFollowsItsNewPlace) {
    auto cell = Make<WishNovelItem>("WishNovelItem");
    ASSERT_TRUE(cell && cell->rank && cell->rankIcon);
    struct Case {
        int index;
        const char* medal;  // "" for the number instead
    } cases[] = {{0, "ui://Home/rank1"}, {1, "ui://Home/rank2"}, {2, "ui://Home/rank3"}, {3, ""}, {9, ""},
                 {0, "ui://Home/rank1"}};
    for (const Case& c : cases) {
        cell->InitView(c.index, hometest::MakeNovel(10 + c.index), loader, "Wish List");
        // An empty string's first character is the terminating zero, so this is true only for
        // cases that name a medal.
        const bool medal = *c.medal != 0;
        EXPECT_EQ(cell->rankIcon->Visible(), medal) << c.index;
        EXPECT_EQ(cell->rank->Visible(), !medal) << c.index;
        if (medal) {
            EXPECT_EQ(cell->rankIcon->Url(), c.medal);
        } else {
            EXPECT_EQ(cell->rank->Text(), std::to_string(c.index + 1));
        }
    }
}

// Matching names are not enough: with no weekly section and no category both strings are empty and
// equal, yet the tags must stay off.
TEST_F(NovelItemTest, OnlyTheWeeklySectionsCellsShowTheWeeklyTags) {
    struct Case {
        const char* weekly;    // the catalogue's weekly section, "" for none
        const char* category;  // the list showing the cell ("" for the clear-cache rows)
        bool tags;
    } cases[] = {{"", "", false},
                 {"Weekly", "", false},
                 {"", "Popular", false},
                 {"Weekly", "Popular", false},
                 {"Weekly", "Weekly", true}};
    auto cell = Make<NovelItem>("NovelItem");
    ASSERT_TRUE(cell && cell->newBookTag);
    NovelPtr novel = hometest::MakeNovel(5, "New");
    // The story is marked new, so whether its tag shows depends only on the section.
    novel->isNew = 1;
    for (const Case& c : cases) {
        HomeData::Inst().weeklyUpdateCategory = c.weekly;
        cell->InitView(novel, loader, c.category, std::nullopt);
        EXPECT_EQ(cell->isWeeklyUpdate, c.tags) << c.weekly << " / " << c.category;
        EXPECT_EQ(cell->newBookTag->Visible(), c.tags) << c.weekly << " / " << c.category;
    }
    // HomeData outlives the test, so the section name is removed before the next one runs.
    HomeData::Inst().weeklyUpdateCategory.clear();
}

TEST_F(NovelItemTest, AReusedCellKeepsTheCoverOfItsNewStoryWhenTheOldOneArrivesLate) {
    hometest::HeldPictureServer covers("cover", "old");
    auto cell = Make<NovelItem>("NovelItem");
    ASSERT_TRUE(cell && cell->novelIcon);
    NovelPtr before = hometest::MakeNovel(1, "Before");
    NovelPtr after = hometest::MakeNovel(2, "After");
    before->iconUrl = covers.Url("old");
    after->iconUrl = covers.Url("new");
    cell->InitView(before, loader, "Popular", std::nullopt);
    // The old cover has to be under way before the cell is refilled, otherwise there is no late
    // arrival to test.
    ASSERT_TRUE(qmtest::PumpUntil([&] { return covers.WasAsked("old"); }));
    // The list scrolls: the same cell now shows another story.
    cell->InitView(after, loader, "Popular", std::nullopt);
    ASSERT_TRUE(qmtest::PumpUntil([&] { return covers.WasAsked("new"); }));
    covers.Release("new");
    // The layout's own placeholder shows until then.
    auto width = [&] { return cell->novelIcon->Texture() ? cell->novelIcon->Texture()->Width() : 0; };
    ASSERT_TRUE(qmtest::PumpUntil([&] { return width() == 300; }));
    covers.Release("old");
    // Waiting for the old cover's cache file makes sure it was delivered before the width is
    // checked again.
    ASSERT_TRUE(
        qmtest::PumpUntil([&] { return FileUtil::HasFile(CommonLoadUtil::CacheFileOf(before->iconUrl)); }));
    qmtest::PumpUntil([] { return false; }, 0.3);
    EXPECT_EQ(width(), 300) << "the new story's cover stays";
}

// Handlers are counted against the numbers from before the cell existed, since others may be
// registered on the bus. Filling with A, then B twice, must leave one handler per event, and
// disposing of the cell must bring both counts back.
TEST_F(NovelItemTest, AReusedCellListensOncePerEventAndOnlyForItsNewStory) {
    auto& bus = engine::EventBus::Inst();
    const size_t progressBefore = bus.HandlerCount<ReadProgressUpdateEvent>();
    const size_t tagsBefore = bus.HandlerCount<NovelTagUpdateEvent>();
    auto cell = Make<NovelItem>("NovelItem");
    ASSERT_TRUE(cell && cell->readPb);
    NovelPtr a = hometest::MakeNovel(1, "A");
    NovelPtr b = hometest::MakeNovel(2, "B");
    a->latestChapter = b->latestChapter = 10;
    a->novelType = b->novelType = NovelType::Text;

    cell->InitView(a, loader, "Popular", std::nullopt);
    cell->InitView(b, loader, "Popular", std::nullopt);
    cell->InitView(b, loader, "Popular", std::nullopt);
    EXPECT_EQ(bus.HandlerCount<ReadProgressUpdateEvent>(), progressBefore + 1);
    EXPECT_EQ(bus.HandlerCount<NovelTagUpdateEvent>(), tagsBefore + 1);
    EXPECT_EQ(cell->title->Text(), "B");
    EXPECT_FALSE(cell->readPb->Visible()) << "B was never read";

    // A's progress changes: the cell, now B's, keeps its bar.
    LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(1), 4);
    // The event carries only a story id; the chapter comes from LocalStorage, so it is stored
    // before each event is sent.
    bus.Send(ReadProgressUpdateEvent{1});
    EXPECT_FALSE(cell->readPb->Visible());
    LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(2), 4);
    bus.Send(ReadProgressUpdateEvent{2});
    EXPECT_TRUE(cell->readPb->Visible());
    // The stored chapter index starts at zero: index 4 means 5 of 10 chapters, or 50 percent, and
    // index 9 further down means all 10.
    EXPECT_NEAR(cell->readPb->Value(), 50.0, 1e-9);
    LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(2), 9);
    // An id of -1 addresses every story, so the cell showing story 2 updates as well.
    bus.Send(ReadProgressUpdateEvent{-1});
    EXPECT_NEAR(cell->readPb->Value(), 100.0, 1e-9);

    cell->Dispose();
    cell.reset();
    EXPECT_EQ(bus.HandlerCount<ReadProgressUpdateEvent>(), progressBefore)
        << "a disposed cell stops listening";
    EXPECT_EQ(bus.HandlerCount<NovelTagUpdateEvent>(), tagsBefore);
}

}  // namespace
