// Category pages asked for while others are on the way: one request per
// category and page, answers that would skip or repeat a page dropped, and a
// reload that makes older answers stale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawerFixtures.h"
#include "HomeFixtures.h"
#include "engine/Settings.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "net/NetConfig.h"
#include "support/TestEnv.h"

namespace {

using hometest::GatedService;
using nettest::PumpUntil;

constexpr const char* PAGES = "/brindle/category/listcategorynovel";

class CategoryPageRaceTest : public qmtest::EngineTest {
protected:
    GatedService service;
    HomeData& home = HomeData::Inst();

    void SetUp() override {
        HomeData::FillSlots();
        home.Init();
        NetConfig::ResetForTests();
        engine::Settings::Inst().Set("server.url.production", service.http.Url());
        NetConfig::Init();
        service.Hold(PAGES);
    }
    void TearDown() override { NetConfig::ResetForTests(); }

    // Fills the cache with `pages` pages of a category, as earlier answers did.
    void Cached(const std::string& category, int pages, int total) {
        for (int p = 1; p <= pages; ++p) {
            std::vector<NovelPtr> list;
            for (int i = (p - 1) * 21; i < std::min(total, p * 21); ++i)
                list.push_back(hometest::MakeNovel(1 + i));
            home.SetCategoryNovelList(category, hometest::MakeSection(category, 1, list, total));
        }
    }
};

struct Ask {
    bool isClear;
};

struct RaceCase {
    const char* name;
    int cachedPages;          // pages in the cache before the asks
    int total;                // stories the service holds
    std::vector<Ask> asks;    // in this order, before any answer
    std::vector<int> answer;  // the order the requests are answered in (by request number)
    size_t sent;              // requests that reach the service
    std::vector<bool> ok;     // per ask: success (true) or failure
    size_t cached;            // stories cached afterwards
    int nextPage;             // the paging state's next page afterwards
    bool completed;
};

TEST_F(CategoryPageRaceTest, PagesAskedTogetherNeitherSkipNorRepeat) {
    const std::vector<RaceCase> cases = {
        // The tab opened while the first category's pre-load runs: the second ask joins the first.
        {"pre-load in flight then open", 0, 30, {{false}, {false}}, {0}, 1, {true, true}, 21, 2, false},
        // A jump that builds the tab asks once more for the page being built.
        {"jump building the tab",
         0,
         50,
         {{false}, {false}, {false}},
         {0},
         1,
         {true, true, true},
         21,
         2,
         false},
        // A reload while the next page is on the way: the older answer is stale whichever comes first.
        {"reload over a next page, old answer first",
         1,
         50,
         {{false}, {true}},
         {0, 1},
         2,
         {false, true},
         21,
         2,
         false},
        {"reload over a next page, old answer last",
         1,
         50,
         {{false}, {true}},
         {1, 0},
         2,
         {false, true},
         21,
         2,
         false},
        // Pulled down over 40 cached stories: page 1 alone stays and page 2 is next.
        {"reload over 40 cached", 2, 63, {{true}}, {0}, 1, {true}, 21, 2, false},
        {"exactly 21", 0, 21, {{false}}, {0}, 1, {true}, 21, 1, true},
        // Two reloads: the later one wins, the earlier is stale.
        {"reload twice", 1, 50, {{true}, {true}}, {1, 0}, 2, {false, true}, 21, 2, false},
    };
    size_t sentBefore = 0;
    for (const RaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string category = std::string("cat ") + c.name;
        service.Answer(PAGES, [total = c.total](const GatedService::Request& r) {
            return GatedService::Page(r, total);
        });
        if (c.cachedPages > 0) Cached(category, c.cachedPages, c.total);
        std::vector<int> outcome(c.asks.size(), -1);  // -1 pending, 0 failed, 1 merged
        for (size_t i = 0; i < c.asks.size(); ++i)
            HomeControl::GetCategoryNovelList(
                NovelCategory{1, category}, c.asks[i].isClear,
                [&outcome, i](const std::string&) { outcome[i] = 1; }, [&outcome, i] { outcome[i] = 0; });
        ASSERT_TRUE(PumpUntil([&] { return service.Count(PAGES) == sentBefore + c.sent; }));
        for (int n : c.answer) {
            service.Release(sentBefore + n);
            // Each answer is handled before the next one leaves the service.
            const size_t settled =
                std::count_if(outcome.begin(), outcome.end(), [](int o) { return o >= 0; });
            ASSERT_TRUE(PumpUntil([&] {
                return static_cast<size_t>(std::count_if(outcome.begin(), outcome.end(),
                                                         [](int o) { return o >= 0; })) > settled;
            }));
        }
        ASSERT_TRUE(PumpUntil(
            [&] { return std::all_of(outcome.begin(), outcome.end(), [](int o) { return o >= 0; }); }));
        EXPECT_EQ(service.Count(PAGES), sentBefore + c.sent) << "no second request for one page";
        for (size_t i = 0; i < c.ok.size(); ++i) EXPECT_EQ(outcome[i], c.ok[i] ? 1 : 0) << "ask " << i;
        ASSERT_NE(home.GetCategoryNovelList(category), nullptr);
        EXPECT_EQ(home.GetCategoryNovelList(category)->size(), c.cached);
        EXPECT_EQ(home.GetCategoryNovelPage(category).index, c.nextPage);
        EXPECT_EQ(home.GetCategoryNovelPage(category).isCompleted, c.completed);
        sentBefore = service.Count(PAGES);
    }
}

TEST_F(CategoryPageRaceTest, AFailedPageLetsTheNextAskGoOut) {
    service.Answer(PAGES, [](const GatedService::Request&) { return std::string("DROP"); });
    int failures = 0;
    HomeControl::GetCategoryNovelList(NovelCategory{1, "Drama"}, false, nullptr, [&] { ++failures; });
    HomeControl::GetCategoryNovelList(NovelCategory{1, "Drama"}, false, nullptr, [&] { ++failures; });
    ASSERT_TRUE(PumpUntil([&] { return service.Count(PAGES) == 1; }));
    service.Release(0);
    ASSERT_TRUE(PumpUntil([&] { return failures == 2; }));
    // Nothing stays in flight after a failure: the next ask is sent.
    service.Answer(PAGES, [](const GatedService::Request& r) { return GatedService::Page(r, 5); });
    bool merged = false;
    HomeControl::GetCategoryNovelList(NovelCategory{1, "Drama"}, false,
                                      [&](const std::string&) { merged = true; });
    ASSERT_TRUE(PumpUntil([&] { return service.Count(PAGES) == 2; }));
    service.Release(1);
    ASSERT_TRUE(PumpUntil([&] { return merged; }));
    EXPECT_TRUE(home.GetCategoryNovelPage("Drama").isCompleted);
}

}  // namespace
