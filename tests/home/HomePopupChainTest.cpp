// The popups the home window opens by itself when it comes up: a pushed
// story's details, else the first-start recommendation, else the daily
// check-in fetch, each dropped when the user opens some other view first.
#include <gtest/gtest.h>

#include "HomeWindowFixture.h"
#include "economy/CheckInMgr.h"
#include "gui/UIPanel.h"
#include "home/BaseTokenBar.h"
#include "home/HomeData.h"
#include "home/HomeView.h"
#include "home/NovelDetailsView.h"
#include "home/StoryView.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/StorySlots.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

// The catalogue holds just stories 101 and 102, and a plain OtherView stands for whatever else the
// user may open. The tests open HomeView, let time run in steps, and follow the chain by the story
// shown in the details and by the growth of the check-in fetch count.
class HomePopupChainTest : public hometest::HomeWindowFixture {
protected:
    void SetUp() override {
        HomeWindowFixture::SetUp();
        WritePackage("Other", {"OtherView"});
        WriteTemplate("OtherView", "Other", "OtherView");
        // Hands the story to the details view if one is open. The slot is a static shared by the
        // whole process, so TearDown clears it.
        StorySlots::initNovelDetailsView = [](const NovelPtr& novel) {
            if (NovelDetailsView* view = NovelDetailsView::Opened()) view->InitView(novel);
        };
        HomeData& data = HomeData::Inst();
        NovelList section = hometest::MakeSection("Popular", 1, hometest::MakeNovels({101, 102}));
        // This copies the section, but the copy shares its story records, so the chapter numbers
        // set in the loop below reach it too.
        data.novelListList.push_back(section);
        data.SetCategoryNovelList("Popular", section);
        for (const NovelPtr& novel : section.list) {
            novel->latestChapter = 3;
            // The key is the id as text, the same form as a stored push id.
            data.allNovelDic[std::to_string(novel->id)] = novel;
        }
    }
    void TearDown() override {
        StorySlots::initNovelDetailsView = nullptr;
        HomeWindowFixture::TearDown();
    }
    // Gives 0 both when no details are open and when they hold no story; the stories used here
    // start at 101, so 0 cannot be mistaken for one.
    static int DetailsId() {
        NovelDetailsView* view = NovelDetailsView::Opened();
        return view && view->novel ? view->novel->id : 0;
    }
};

TEST_F(HomePopupChainTest, PushThenRecommendationThenCheckInAndAnyOtherViewDropsTheWaitingStep) {
    // A push for 102 shows nothing at 0.2 s, has its details open by 1.2 s, and keeps both the
    // recommendation and the check-in away. The unknown push 999 falls through to recommendation
    // 101 at once. Where another view opens at 0.3 s, the later looks come 0.1 s later, at 1.3 s
    // and 2.1 s.
    struct Case {
        const char* name;
        bool recommend;      // a recommended story (101) not shown before
        const char* pushId;  // stored push id, "" for none
        bool otherView;      // the user opens a view 0.3 s in
        int detailsBy1s;     // story whose details are open 0.2 s in (the next frame's step)
        int detailsBy2s;     // ... 1.2 s in
        int checkInFetches;  // by 2 s
    } cases[] = {
        {"nothing to show", false, "", false, 0, 0, 1},
        {"the recommendation", true, "", false, 101, 101, 0},
        {"a pushed story waits 1 s and wins", true, "102", false, 0, 102, 0},
        {"an unknown pushed story", true, "999", false, 101, 101, 0},
        {"another view drops the check-in", false, "", true, 0, 0, 0},
        {"another view drops the push", false, "102", true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing null removes the recommendation of the case before. The shown flag is cleared as
        // well, since an earlier case may have set it.
        HomeData::Inst().SetRecommendNovel(c.recommend ? HomeData::Inst().GetNovelById("101") : nullptr);
        LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, false);
        // True when the text is not empty. Otherwise the key is removed, so no push is waiting.
        if (*c.pushId)
            LocalStorage::SetString(LocalStorageKeys::PUSH_NOVEL_ID, c.pushId);
        else
            LocalStorage::Remove(LocalStorageKeys::PUSH_NOVEL_ID);
        // The count keeps growing across cases, so only the difference from here is compared.
        const int fetches = CheckInMgr::Inst().fetchCount;

        ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
        // Looked at before any time runs: opening the window must already have taken the id out of
        // storage.
        EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::PUSH_NOVEL_ID, ""), "") << "a push is read once";
        env.RunSeconds(0.2);
        EXPECT_EQ(DetailsId(), c.detailsBy1s);
        if (c.otherView) {
            env.RunSeconds(0.1);
            ASSERT_TRUE(UIMgr::Inst().OpenView("OtherView"));
        }
        env.RunSeconds(1.0);
        EXPECT_EQ(DetailsId(), c.detailsBy2s);
        env.RunSeconds(0.8);
        EXPECT_EQ(CheckInMgr::Inst().fetchCount - fetches, c.checkInFetches);
        if (c.detailsBy2s == 101) {
            EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, false));
        }

        // The views on top go before the home window, and the second that follows lets the closing
        // finish, so the next case starts its chain with a fresh window.
        for (const char* view : {"NovelDetailsView", "OtherView", "HomeView"}) UIMgr::Inst().CloseView(view);
        env.RunSeconds(1.0);
    }
}

TEST_F(HomePopupChainTest, ClosingTheRecommendedDetailsGoesOnToTheCheckInAfterAPause) {
    HomeData::Inst().SetRecommendNovel(HomeData::Inst().GetNovelById("101"));
    LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, false);
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    ASSERT_TRUE(env.RunUntil([] { return DetailsId() == 101; }));
    // Taken while the details are still open, so a fetch made by the closing itself would show up
    // as too early.
    const int fetches = CheckInMgr::Inst().fetchCount;
    NovelDetailsView::Opened()->OnCloseClick();
    env.RunSeconds(0.5);
    EXPECT_EQ(CheckInMgr::Inst().fetchCount, fetches) << "not before 0.6 s";
    // Waits for exactly one more fetch, which ties the check-in to the closing of the details.
    ASSERT_TRUE(env.RunUntil([&] { return CheckInMgr::Inst().fetchCount == fetches + 1; }, 120));

    // A second opening of the window shows no recommendation again.
    UIMgr::Inst().CloseView("HomeView");
    env.RunSeconds(1.0);
    ASSERT_TRUE(UIMgr::Inst().OpenView("HomeView"));
    env.RunSeconds(1.5);
    // The story is still set as the recommendation, so only the shown flag left by the first
    // opening keeps it away.
    EXPECT_EQ(DetailsId(), 0);
}

}  // namespace
