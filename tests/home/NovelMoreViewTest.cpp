// The "more" view: fixed and paged lists, the first fetch's rule, and the
// weekly pages: grouping by weekday, today's page and the day buttons.
#include <gtest/gtest.h>

#include <filesystem>

#include "DrawerFixtures.h"
#include "HomeFixtures.h"
#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "engine/Settings.h"
#include "gui/Controller.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "gui/ScrollPane.h"
#include "home/HomeData.h"
#include "home/NovelItem.h"
#include "home/NovelMoreView.h"
#include "model/HomeEvents.h"
#include "net/NetConfig.h"
#include "platform/SDKMgr.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

namespace fs = std::filesystem;
using hometest::GatedService;
using nettest::PumpUntil;

// Tests the grouping of stories by weekday on its own, then the "more" view against a local HTTP
// service. InitView gets either a fixed list or just a category. For a category the view shows
// what HomeData has cached and asks the service for a page if that is too little; the answer goes
// into the same cache and the list is drawn from it. Tests therefore prepare the cache, the clock
// and the service's answer before calling Open, wait for network results with PumpUntil, and run
// the environment for timed effects.
constexpr const char* PAGES = "/brindle/category/listcategorynovel";
// 2026-01-04 00:00:00 UTC, a Sunday.
constexpr int64_t SUNDAY_UTC = 1'767'484'800;

// An empty update time falls back to Thursday, and "Daily" expands to the whole week starting with
// Monday. The match is case-sensitive, so "daily" is kept as a name of its own, as is a name that
// is no weekday.
TEST(WeeklyGrouping, DayNamesOfAnUpdateTime) {
    struct Case {
        const char* updateTime;
        std::vector<std::string> days;
    } cases[] = {
        {"", {"Thursday"}},
        {"Daily", {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}},
        {"daily", {"daily"}},
        {"Monday,Friday", {"Monday", "Friday"}},
        {"Monday, Friday", {"Monday", "Friday"}},  // the blank after the comma is no part of the name
        {"Wednesday, Saturday", {"Wednesday", "Saturday"}},
        {"Funday", {"Funday"}},
    };
    for (const Case& c : cases) EXPECT_EQ(WeeklyView::DaysOf(c.updateTime), c.days) << c.updateTime;

    auto a = hometest::MakeNovel(1), b = hometest::MakeNovel(2), c = hometest::MakeNovel(3);
    a->updateTime = "Monday, Friday";
    b->updateTime = "Daily";
    c->updateTime = "";
    // Each day lists its stories in input order: Monday gets 1 and 2, Thursday gets 2 and then 3
    // through the empty update time. The null entry is skipped.
    const WeeklyNovelDic dic = WeeklyView::Group({a, b, c, nullptr});
    EXPECT_EQ(hometest::Ids(dic.at("Monday")), (std::vector<int>{1, 2}));
    EXPECT_EQ(hometest::Ids(dic.at("Thursday")), (std::vector<int>{2, 3}));
    EXPECT_EQ(hometest::Ids(dic.at("Friday")), (std::vector<int>{1, 2}));
    EXPECT_EQ(dic.count("Funday"), 0u);
}

// The service answers each page request from the fixture's total and fail at that moment, so a
// test can change the outcome between two fetches.
class NovelMoreViewTest : public uitest::UiTest {
protected:
    GatedService service;
    hometest::BridgeLog bridge;
    HomeData& home = HomeData::Inst();

    void SetUp() override {
        UiTest::SetUp();
        for (const char* p : {"Home", "More"})
            fs::copy(engine::AssetsDir() + "/ui/" + p, assets.Path() + "/ui/" + p,
                     fs::copy_options::recursive);
        gui::UIPackage::AddPackage("Home");  // the home window's package is loaded under the view
        ViewFactory::Register<NovelMoreView>("NovelMoreView");
        SDKMgr::Inst().UseInterface(std::make_unique<hometest::RecordingBridge>(&bridge));
        HomeData::FillSlots();
        home.Init();
        NetConfig::ResetForTests();
        // The service's address has to be in the settings before NetConfig::Init runs, so that
        // requests go to the local server.
        engine::Settings::Inst().Set("server.url.production", service.http.Url());
        NetConfig::Init();
        service.Answer(PAGES, [this](const GatedService::Request& r) {
            return fail ? std::string("DROP") : GatedService::Page(r, total, 500);
        });
    }
    void TearDown() override {
        NetConfig::ResetForTests();
        UiTest::TearDown();
    }
    // Puts count stories into the cache as the section's first page. The total parameter describes
    // only this cached section; the service goes on answering with the fixture member of the same
    // name.
    void Cache(const std::string& category, int count, int total) {
        std::vector<NovelPtr> list;
        for (int i = 0; i < count; ++i) list.push_back(hometest::MakeNovel(500 + i));
        home.SetCategoryNovelList(category, hometest::MakeSection(category, 1, list, total));
    }
    // A null data pointer means that the view finds the category's stories itself; a non-null one
    // is the fixed list to show. The opening is checked with EXPECT because gtest's ASSERT macros
    // can't be used in a function that returns a value.
    NovelMoreView* Open(const std::string& category, const std::vector<NovelPtr>* data, CategoryShowType type,
                        NovelType novelType = NovelType::Interactive) {
        EXPECT_TRUE(UIMgr::Inst().OpenView("NovelMoreView"));
        NovelMoreView* view = NovelMoreView::Opened();
        if (view) view->InitView(category, novelType, data, type);
        return view;
    }
    // The offset is in seconds east of UTC, so places west of it take a negative value.
    void SetLocal(int64_t utc, int64_t offset) {
        env.Clock().SetWallTime(static_cast<double>(utc));
        env.Clock().SetUtcOffset(offset);
    }
    int total = 40;
    bool fail = false;
};

TEST_F(NovelMoreViewTest, AFixedListIsShownAsGivenAndNeverPaged) {
    std::vector<NovelPtr> given = hometest::MakeNovels({7, 8, 9});
    given[0]->bgUrl = "http://127.0.0.1:1/bg.png";
    NovelMoreView* view = Open("E-BOOK", &given, CategoryShowType::Chat, NovelType::Text);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->c1->SelectedIndex(), 0);
    EXPECT_EQ(view->list->NumItems(), 3);
    EXPECT_EQ(view->list->DefaultItem(), "ui://More/MoreChatNovelItem");
    EXPECT_EQ(view->headerC1->SelectedIndex(), 2);
    EXPECT_EQ(view->footerC1->SelectedIndex(), 2);
    // Both pulls are made by hand and time is run afterwards, so a request wrongly started by
    // either would be counted below.
    view->OnPullUp();
    view->OnPullDown();
    env.RunSeconds(0.2);
    EXPECT_EQ(service.Count(), 0u);
    // Rendering wrote the list's kind and the missing cover into the shared records.
    EXPECT_EQ(given[0]->novelType, NovelType::Text);
    EXPECT_EQ(given[0]->iconUrl, "http://127.0.0.1:1/bg.png");
    // Last gives null if no such event was recorded, hence the assertion before the value is read.
    const nlohmann::json* shown = bridge.Last("home_homesecondpage_show");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->value("sc", ""), "E-BOOK");
}

// Both conditions must hold for a fetch: 30 cached stories are enough although more exist, and 5
// are enough when the section is complete. With 5 cached and paging open, or with nothing cached,
// page 1 is requested.
TEST_F(NovelMoreViewTest, TheFirstFetchAsksOnlyWhenFewerThan21AreCachedAndPagingIsOpen) {
    struct Case {
        const char* name;
        int cached;
        int total;
        bool completed;
        bool asks;
    } cases[] = {
        {"30 cached", 30, 60, false, false},
        {"5 cached, open paging", 5, 60, false, true},
        {"5 cached, complete", 5, 5, true, false},
        {"nothing cached", 0, 60, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a section name of its own, so pages cached by an earlier case can't
        // satisfy a later one.
        const std::string category = std::string("Section ") + c.name;
        if (c.cached > 0) Cache(category, c.cached, c.total);
        if (c.completed) home.GetCategoryNovelPage(category).isCompleted = true;
        const size_t before = service.Count(PAGES);
        int updates = 0;
        engine::EventBus::Inst().Register<NovelsItemUpdateEvent>(
            this, [&](const NovelsItemUpdateEvent&) { ++updates; });
        const double start = engine::Clock::Get().FrameTime();
        NovelMoreView* view = Open(category, nullptr, CategoryShowType::Common);
        ASSERT_TRUE(view);
        if (c.asks) {
            EXPECT_TRUE(view->loading->Visible());
            ASSERT_TRUE(PumpUntil([&] { return service.Count(PAGES) == before + 1; }));
            const auto req = service.Seen().back();
            EXPECT_EQ(req.params.at("page"), "1");
            EXPECT_EQ(req.params.at("categoryType"), "0");
            EXPECT_EQ(req.params.at("showType"), "0");
            // The section must end up with 21 stories: the 5 cached before are not added on top to
            // make 26.
            ASSERT_TRUE(PumpUntil([&] {
                return home.GetCategoryNovelList(category) &&
                       home.GetCategoryNovelList(category)->size() == 21;
            }));
            const double took = engine::Clock::Get().FrameTime() - start;
            // The overlay can only be expected while its 0.3 s have not passed, so a slow answer
            // skips this check. An answer after 0.1 s runs another 0.25 s, which ends 0.35 s after
            // the opening, when the overlay must be gone.
            if (took < 0.28) {
                EXPECT_TRUE(view->loading->Visible()) << "up at least 0.3 s";
                env.RunSeconds(0.3 - took + 0.05);
            }
            EXPECT_FALSE(view->loading->Visible());
            EXPECT_EQ(view->list->NumItems(), 21);
            EXPECT_EQ(updates, 1);
        } else {
            EXPECT_FALSE(view->loading->Visible());
            EXPECT_EQ(view->list->NumItems(), c.cached);
            EXPECT_EQ(view->footerC1->SelectedIndex(), c.completed ? 2 : 0);
            // Some time is run so that a request sent late would still be noticed.
            env.RunSeconds(0.2);
            EXPECT_EQ(service.Count(PAGES), before);
        }
        // The handler refers to this pass's own counter, so it is removed before the counter goes
        // out of scope.
        engine::EventBus::Inst().Unregister<NovelsItemUpdateEvent>(this);
        UIMgr::Inst().CloseView("NovelMoreView");
        env.RunFrames(1);
    }
}

// The retry panel belongs to an empty list only. Once 21 stories are shown, a failed fetch leaves
// them in place and just ends the footer's loading state.
TEST_F(NovelMoreViewTest, AFailedFirstPageOffersRetryOnlyWithNothingShown) {
    fail = true;
    NovelMoreView* view = Open("Lonely", nullptr, CategoryShowType::Common);
    ASSERT_TRUE(view);
    ASSERT_TRUE(PumpUntil([&] { return view->retryCmp->Visible(); }));
    EXPECT_FALSE(view->loading->Visible());
    fail = false;
    // The service is set to succeed before the click is raised, because the click starts the fetch
    // again.
    view->retryCmp->onClick.Call(view->retryCmp);
    ASSERT_TRUE(PumpUntil([&] { return view->list->NumItems() == 21; }));
    // The wait outlasts the loading overlay's minimum time before the panel is checked.
    env.RunSeconds(0.4);
    EXPECT_FALSE(view->retryCmp->Visible());
    // A later page failing only resets the footer.
    fail = true;
    // The service has 40 stories and 21 are shown, so there is a further page to ask for. The
    // footer goes to 1 while that request runs and back to 0 when it fails.
    view->OnPullUp();
    EXPECT_EQ(view->footerC1->SelectedIndex(), 1);
    ASSERT_TRUE(PumpUntil([&] { return view->footerC1->SelectedIndex() == 0; }));
    EXPECT_EQ(view->list->NumItems(), 21);
    EXPECT_FALSE(view->retryCmp->Visible());
}

// Days are numbered from Monday as 0 to Sunday as 6, after adding the offset to UTC. Sunday 13:00
// UTC plus 13 hours is Monday 02:00, so 0; Sunday 01:00 UTC minus 10 hours is Saturday 15:00, so
// 5. The pair around midnight checks that the day changes exactly there.
TEST_F(NovelMoreViewTest, TodaysPageFollowsTheLocalDate) {
    struct Case {
        const char* name;
        int64_t utc;
        int64_t offset;
        int day;
    } cases[] = {
        {"Sunday noon UTC", SUNDAY_UTC + 12 * 3600, 0, 6},
        {"Sunday at local midnight", SUNDAY_UTC - 2 * 3600, 2 * 3600, 6},
        {"a second before that midnight", SUNDAY_UTC - 2 * 3600 - 1, 2 * 3600, 5},
        {"Monday in Auckland, Sunday in UTC", SUNDAY_UTC + 13 * 3600, 13 * 3600, 0},
        {"Saturday in Honolulu", SUNDAY_UTC + 3600, -10 * 3600, 5},
    };
    for (const Case& c : cases) {
        SetLocal(c.utc, c.offset);
        EXPECT_EQ(WeeklyView::TodayIndex(), c.day) << c.name;
    }
}

TEST_F(NovelMoreViewTest, TheWeeklyViewOpensOnTodayAndGroupsTheSection) {
    // The clock is set before the view opens, since the day is picked from it then: Sunday, index
    // 6.
    SetLocal(SUNDAY_UTC + 10 * 3600, 0);
    auto ferry = hometest::MakeNovel(112, "The Last Ferry");
    ferry->updateTime = "Wednesday, Saturday";
    auto daily = hometest::MakeNovel(301);
    daily->updateTime = "Daily";
    home.SetCategoryNovelList("Weekly Updates", hometest::MakeSection("Weekly Updates", 4, {ferry, daily}));
    // Two stories are fewer than 21, so without this mark the view would ask the service for the
    // section.
    home.GetCategoryNovelPage("Weekly Updates").isCompleted = true;
    NovelMoreView* view = Open("Weekly Updates", nullptr, CategoryShowType::Weekly_Update);
    ASSERT_TRUE(view && view->weeklyView);
    env.RunFrames(2);
    WeeklyView& weekly = *view->weeklyView;
    EXPECT_EQ(view->c1->SelectedIndex(), 1);
    EXPECT_EQ(weekly.curDay, 6);
    EXPECT_TRUE(weekly.dayBtns[6]->Selected());
    EXPECT_EQ(weekly.weeklyList->NumItems(), 7);
    // A position among the list's child objects need not equal the item's number, so it is
    // converted before being compared with a day.
    EXPECT_EQ(weekly.weeklyList->ChildIndexToItemIndex(weekly.weeklyList->GetFirstChildInView()), 6);
    for (int i = 0; i < 7; ++i) {
        auto* text = weekly.dayBtns[i]->GetChild("selectTitle");
        EXPECT_EQ(text->Text(), WeeklyView::DAYS[i].substr(0, 3));
    }
    EXPECT_EQ(hometest::Ids(weekly.weeklyNovelDic.at("Wednesday")), (std::vector<int>{112, 301}));
    EXPECT_EQ(hometest::Ids(weekly.weeklyNovelDic.at("Saturday")), (std::vector<int>{112, 301}));
    EXPECT_EQ(hometest::Ids(weekly.weeklyNovelDic.at("Sunday")), (std::vector<int>{301}));
    EXPECT_EQ(weekly.weeklyNovelDic.count("Monday"), 1u);
    // Tapping the button of the page shown scrolls nowhere; another day's button scrolls there.
    weekly.OnDayBtnClick(6);
    EXPECT_FALSE(weekly.weeklyList->GetScrollPane()->IsMoving());
    weekly.OnDayBtnClick(2);
    EXPECT_TRUE(weekly.weeklyList->GetScrollPane()->IsMoving());
    // The scroll is animated; a second lets it finish before the page in view and the current day
    // are read.
    env.RunSeconds(1.0);
    EXPECT_EQ(weekly.weeklyList->ChildIndexToItemIndex(weekly.weeklyList->GetFirstChildInView()), 2);
    EXPECT_EQ(weekly.curDay, 2);
    EXPECT_EQ(weekly.preDay, 6);
    // A day without stories shows its empty picture.
    weekly.weeklyNovelDic.erase("Monday");
    gui::GObject* page = weekly.weeklyList->GetChildAt(0);
    weekly.RenderWeeklyListItem(0, page);
    auto* com = dynamic_cast<gui::GComponent*>(page);
    ASSERT_TRUE(com);
    EXPECT_TRUE(com->GetChild("noContentCmp")->Visible());
    EXPECT_FALSE(com->GetChild("list")->Visible());
    EXPECT_EQ(service.Count(PAGES), 0u) << "a complete section is shown from the cache";
}

}  // namespace
