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
    // A refresh of many stories reads every day-pass end in one query: the
    // same answers as one story read alone, whichever of them comes first.
    for (bool batch : {false, true}) {
        int id = 1;
        NovelUtils::DayPassEnds ends;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (batch ? ", in a refresh of many" : ""));
            auto novel = hometest::MakeNovel(id++);
            c.setup(*novel);
            if (batch)
                NovelUtils::UpdateNovelShowTag(novel, ends);
            else
                NovelUtils::UpdateNovelShowTag(novel);
            EXPECT_EQ(novel->limitFreeTime, c.limitFreeTime);
            EXPECT_EQ(novel->limitFreeTotalTime, c.limitFreeTotalTime);
            EXPECT_EQ(novel->showTag, c.tag);
        }
    }
    NovelUtils::UpdateNovelShowTag(nullptr);  // nothing to do, no crash
}

// The ends read for a refresh are those the single-story read finds: a key
// holding no number, another story's key that only looks alike, or a key of
// another kind that shares the beginning, never stand for a story.
TEST_F(NovelShowTagTest, DayPassEndsOfARefreshAreThoseOfEachStorysOwnKey) {
    const std::string key7 = LocalStorageKeys::GetDayPassBookEndTimeKey(7);
    LocalStorage::SetInt(key7, 1'234);
    LocalStorage::SetString(LocalStorageKeys::GetDayPassBookEndTimeKey(8), std::string("soon"));
    LocalStorage::SetString(key7.substr(0, key7.size() - 1) + "09", std::string("555"));  // not story 9's key
    LocalStorage::SetString(key7 + "_old", std::string("777"));
    LocalStorage::SetInt(LocalStorageKeys::GetDayPassBookEndTimeKey(-3), 42);
    NovelUtils::DayPassEnds ends;
    for (int id : {7, 8, 9, 70, -3, 1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ends.Of(id), LocalStorage::GetInt(LocalStorageKeys::GetDayPassBookEndTimeKey(id), -1));
    }
    EXPECT_EQ(ends.Of(7), 1'234);
    EXPECT_EQ(ends.Of(-3), 42);
}

}  // namespace
