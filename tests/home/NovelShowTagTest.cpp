#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "home/HomeData.h"
#include "home/HomeFixtures.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/NovelUtils.h"
#include "support/TestEnv.h"

namespace {

class NovelShowTagTest : public qmtest::EngineTest {
protected:
    void SetUp() override { HomeData::FillSlots(); }
};

TEST_F(NovelShowTagTest, FreeWindowAndTagFollowTheServerTimeEstimate) {
    constexpr int64_t SERVER_TIME = 1'800'000'000;
    struct Case {
        const char* name;
        std::function<void(Novel&)> setup;
        int limitFreeTime;
        int limitFreeTotalTime;
        ShowTagType tag;
    };
    const std::vector<Case> cases = {
        {"day pass with time left",
         [](Novel& n) {
             n.dayPass = 1;
             n.newUserFree = 999'999;  // the day pass wins
             LocalStorage::SetInt(LocalStorageKeys::GetDayPassBookEndTimeKey(n.id), SERVER_TIME + 100);
         },
         100, 86400, ShowTagType::Free},
        {"day pass never bought", [](Novel& n) { n.dayPass = 1; }, static_cast<int>(-1 - SERVER_TIME), 86400,
         ShowTagType::None},
        {"new-user window open", [](Novel& n) { n.newUserFree = 3'600; }, 3'600 - 1'000 - 600, 3'600,
         ShowTagType::Free},
        {"new-user window over", [](Novel& n) { n.newUserFree = 1'500; }, -100, 1'500, ShowTagType::None},
        {"limited-time window",
         [](Novel& n) {
             n.timeRemaining = 700;
             n.freeStartTime = 100;
             n.freeEndTime = 900;
         },
         100, 800, ShowTagType::Free},
        {"no window keeps the old values",
         [](Novel& n) {
             n.limitFreeTime = 7;
             n.limitFreeTotalTime = 9;
         },
         7, 9, ShowTagType::Free},
        {"new book wins over the window",
         [](Novel& n) {
             n.isNew = 1;
             n.isNewChapter = 1;
         },
         0, 0, ShowTagType::NewBook},
        {"new chapter", [](Novel& n) { n.isNewChapter = 1; }, 0, 0, ShowTagType::NewChapter},
    };
    auto& home = HomeData::Inst();
    home.unixTime = SERVER_TIME - 600;
    home.deviceOnlineTime = 600;
    home.deviceExistTime = 1'000;
    int id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto novel = hometest::MakeNovel(id++);
        c.setup(*novel);
        NovelUtils::UpdateNovelShowTag(novel);
        EXPECT_EQ(novel->limitFreeTime, c.limitFreeTime);
        EXPECT_EQ(novel->limitFreeTotalTime, c.limitFreeTotalTime);
        EXPECT_EQ(novel->showTag, c.tag);
    }
    NovelUtils::UpdateNovelShowTag(nullptr);  // nothing to do, no crash
}

}  // namespace
