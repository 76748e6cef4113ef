// The home window around a reading, end to end: a story of the Popular
// section opened from its cell, liked and played, the reader left again; the
// home window comes back on its tab with the story first among the recent
// books. Then a notification's story after the app returns to the front.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "AppHarness.h"
#include "engine/EventBus.h"
#include "engine/Loop.h"
#include "gui/Controller.h"
#include "gui/GList.h"
#include "gui/GProgressBar.h"
#include "gui/TestDriver.h"
#include "gui/UIPanel.h"
#include "home/HomeData.h"
#include "home/HomeView.h"
#include "home/MyNovelsItem.h"
#include "home/NovelDetailsView.h"
#include "home/NovelItem.h"
#include "home/StoryView.h"
#include "model/AppEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "ui/UIMgr.h"

namespace {

using gui::TestDriver;

constexpr int PLAYED_ID = 102;

class HomeReadingPathTest : public e2e::AppTest {
protected:
    static bool Open(const std::string& view) {
        return UIMgr::HasInst() && UIMgr::Inst().CheckViewOpen(view);
    }
    static StoryView* Stories() {
        gui::UIPanel* panel = UIMgr::HasInst() ? UIMgr::Inst().GetView("HomeView") : nullptr;
        return panel ? panel->Owner().GetComponent<StoryView>() : nullptr;
    }
    static NovelItem* Cell(gui::GList* list, int id) {
        for (int i = 0; list && i < list->NumChildren(); ++i)
            if (auto* cell = dynamic_cast<NovelItem*>(list->GetChildAt(i));
                cell && cell->novel && cell->novel->id == id)
                return cell;
        return nullptr;
    }
    // The story's like count as the service keeps it.
    int ServiceVotes(int id) const {
        httplib::Client client("127.0.0.1", service->Port());
        client.set_read_timeout(10, 0);
        auto res = client.Get(("/brindle/novel/getdetail?id=" + std::to_string(id)).c_str());
        if (!res || res->status != 200) return -1;
        const auto answer = nlohmann::json::parse(res->body, nullptr, false);
        if (answer.is_discarded() || answer.value("errno", -1) != 0) return -1;
        return answer["data"].value("voteNum", -1);
    }
    // Taps when no modal wait or opening animation holds the input.
    bool TapWhenReady(const std::string& path) {
        return PumpUntil([&] { return TestDriver::Find(path) != nullptr && TestDriver::Tap(path); });
    }
};

TEST_F(HomeReadingPathTest, APlayedPopularStoryComesBackFirstInMyBooksWithItsBarAndItsLikeReachesTheService) {
    StartService();
    LocalStorage::SetBool(LocalStorageKeys::HAS_RECOMMEND_SHOWED, true);
    LaunchApp();
    ASSERT_TRUE(PumpUntil([] { return Open("HomeView") && Stories() && Stories()->isInit; }))
        << env->Log().Dump();
    ASSERT_TRUE(PumpUntil([] { return Stories()->novelsItemListDic.count("Popular") > 0; }));
    ASSERT_TRUE(HomeData::Inst().GetLastReadNovelIdList().empty()) << "a fresh start has no recent books";
    EXPECT_EQ(HomeData::Inst().TabIndex, 0);

    // Popular's 102: its cell opens the details.
    gui::GList* popular = Stories()->novelsItemListDic["Popular"];
    NovelItem* cell = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (cell = Cell(popular, PLAYED_ID)) != nullptr; }))
        << TestDriver::DumpTree();
    ASSERT_TRUE(PumpUntil([&] { return TestDriver::Tap(cell); }));
    ASSERT_TRUE(PumpUntil([] { return NovelDetailsView::Opened() && NovelDetailsView::Opened()->novel; }))
        << env->Log().Dump();
    EXPECT_EQ(NovelDetailsView::Opened()->novel->id, PLAYED_ID);

    // A like: the service's count goes up by one.
    const int votes = ServiceVotes(PLAYED_ID);
    ASSERT_GE(votes, 0);
    ASSERT_TRUE(TapWhenReady("NovelDetailsView/likeBtn")) << TestDriver::DumpTree();
    ASSERT_TRUE(PumpUntil([&] { return ServiceVotes(PLAYED_ID) == votes + 1; })) << env->Log().Dump();
    EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::GetNovelLikeKey(PLAYED_ID), false));

    // Play: the loading screen, then the reader.
    ASSERT_TRUE(TapWhenReady("NovelDetailsView/playBtn"));
    ASSERT_TRUE(PumpUntil([] { return Open("NovelLoadingView"); })) << env->Log().Dump();
    ASSERT_TRUE(PumpUntil([] { return Open("ReadView") && !Open("NovelLoadingView"); }, 60))
        << env->Log().Dump();
    EXPECT_EQ(HomeData::Inst().GetLastReadNovelIdList().front(), std::to_string(PLAYED_ID));

    // Return: the home window again, on the tab it was left on.
    ASSERT_TRUE(TapWhenReady("ReadView/returnBtn")) << TestDriver::DumpTree();
    ASSERT_TRUE(PumpUntil([] {
        return Open("HomeView") && !Open("ReadView") && Stories() && Stories()->isInit;
    })) << env->Log().Dump();
    EXPECT_EQ(Tracked("reading_exit"), 1u);
    EXPECT_EQ(HomeData::Inst().TabIndex, 0);
    auto* home = UIMgr::Inst().GetView("HomeView")->Owner().GetComponent<HomeView>();
    ASSERT_TRUE(home && home->tabControl && home->storiesView);
    EXPECT_EQ(home->tabControl->SelectedIndex(), 0);
    EXPECT_TRUE(home->storiesView->Visible());

    // "My Books" right after the first section (the carousel first), 102 its first cell, with progress.
    ASSERT_TRUE(PumpUntil([] {
        MyNovelsItem* mine = Stories()->myNovelsItem.get();
        auto* list = mine && mine->entity ? mine->entity->GetChild<gui::GList>("list") : nullptr;
        return list && list->NumChildren() > 0;
    })) << env->Log().Dump();
    MyNovelsItem* mine = Stories()->myNovelsItem.get();
    EXPECT_EQ(Stories()->allList->GetChildIndex(mine->entity.get()), StoryView::MY_NOVELS_ORDER);
    auto* before =
        dynamic_cast<gui::GComponent*>(Stories()->allList->GetChildAt(StoryView::MY_NOVELS_ORDER - 1));
    ASSERT_TRUE(before && before->GetChild("tag"));
    EXPECT_EQ(before->GetChild("tag")->Text(), HomeData::Inst().novelListList.front().name)
        << "the first section";
    EXPECT_EQ(mine->entity->GetChild("tag")->Text(), MyNovelsItem::TITLE);
    auto* first = dynamic_cast<NovelItem*>(mine->entity->GetChild<gui::GList>("list")->GetChildAt(0));
    ASSERT_TRUE(first && first->novel);
    EXPECT_EQ(first->novel->id, PLAYED_ID);
    ASSERT_NE(first->readPb, nullptr);
    EXPECT_TRUE(first->readPb->Visible()) << "the chapter reached shows as a bar";
    EXPECT_GT(first->readPb->Value(), 0);
    EXPECT_LE(first->readPb->Value(), 100);

    // A notification's story while away: its details 0.1 s after the return to the front, the id used up.
    const std::string pushed = "103";
    engine::RunSeconds(3);  // past the start-up chain of the reopened window
    if (NovelDetailsView* open = NovelDetailsView::Opened()) open->OnCloseClick();
    ASSERT_TRUE(PumpUntil([] { return NovelDetailsView::Opened() == nullptr; }));
    LocalStorage::SetString(LocalStorageKeys::PUSH_NOVEL_ID, pushed);
    engine::EventBus::Inst().Send(OnAppResumeEvent{});
    engine::RunSeconds(0.05);
    EXPECT_EQ(NovelDetailsView::Opened(), nullptr) << "not before 0.1 s";
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::PUSH_NOVEL_ID, ""), pushed);
    engine::RunSeconds(0.1);
    ASSERT_TRUE(NovelDetailsView::Opened() && NovelDetailsView::Opened()->novel) << env->Log().Dump();
    EXPECT_EQ(NovelDetailsView::Opened()->novel->id, 103);
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::PUSH_NOVEL_ID, ""), "");
}

}  // namespace
