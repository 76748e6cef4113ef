// Story helpers: free reading, saved chapters by kind, the preloading list and
// the new-user test.
#include <gtest/gtest.h>

#include "StoryTestSupport.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "story/NovelMgr.h"
#include "story/NovelUtils.h"

namespace {

class NovelUtilsTest : public storytest::StoryTest {};

TEST_F(NovelUtilsTest, FreeReadingIsJudgedByTheCachedRecordElseTheOneBeingRead) {
    auto cached = storytest::MakeNovel(8);
    cached->timeRemaining = 90;
    // The slot knows the record under the text "8" alone, so the checks of story 9 below find no
    // cached record and must fall back to the story being read.
    StorySlots::getCachedNovel = [cached](const std::string& id) { return id == "8" ? cached : nullptr; };
    EXPECT_TRUE(NovelUtils::CheckNovelCanFreeRead(8));
    // The check writes to the record as well as answering: limitFreeTime takes the 90 of
    // timeRemaining and showTag turns to Free.
    EXPECT_EQ(cached->limitFreeTime, 90);
    EXPECT_EQ(cached->showTag, ShowTagType::Free);
    cached->timeRemaining = 0;
    // The first check left 90 in limitFreeTime, so both fields are cleared before asking again.
    cached->limitFreeTime = 0;
    EXPECT_FALSE(NovelUtils::CheckNovelCanFreeRead(8));

    EXPECT_FALSE(NovelUtils::CheckNovelCanFreeRead(9)) << "neither cached nor read";
    auto reading = storytest::MakeNovel(9);
    reading->timeRemaining = 30;
    NovelMgr::Inst().SwitchNovel(reading, StoryDir("novel_9"));
    // The same id that was refused above is now free, because the story being read has 30 left.
    EXPECT_TRUE(NovelUtils::CheckNovelCanFreeRead(9));
}

TEST_F(NovelUtilsTest, TheSavedChapterIsTheSameKeyForEveryKind) {
    LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(7), 3);
    for (NovelType type : {NovelType::Interactive, NovelType::Chat, NovelType::Text})
        EXPECT_EQ(NovelUtils::GetNovelNowChapterIndex(storytest::MakeNovel(7, type)), 3);
    // A kind outside the three gives 0 even though story 7 has chapter 3 saved. A story with
    // nothing saved and a null story also give 0.
    EXPECT_EQ(NovelUtils::GetNovelNowChapterIndex(storytest::MakeNovel(7, static_cast<NovelType>(9))), 0);
    EXPECT_EQ(NovelUtils::GetNovelNowChapterIndex(storytest::MakeNovel(8)), 0);
    EXPECT_EQ(NovelUtils::GetNovelNowChapterIndex(nullptr), 0);
}

TEST_F(NovelUtilsTest, AStoryBeingPreloadedCannotBeDeleted) {
    NovelUtils::AddNovelIdInPreloadingList(4);
    // The second add of 4 must not make a second entry, since the single removal below has to make
    // the story deletable again.
    NovelUtils::AddNovelIdInPreloadingList(4);
    NovelUtils::AddNovelIdInPreloadingList(5);
    EXPECT_FALSE(NovelUtils::CheckNovelCanDelete(4));
    NovelUtils::RemoveNovelIdInPreloadingList(4);
    EXPECT_TRUE(NovelUtils::CheckNovelCanDelete(4));
    EXPECT_FALSE(NovelUtils::CheckNovelCanDelete(5));
    // Removing an id that was not added leaves the list as it is.
    NovelUtils::RemoveNovelIdInPreloadingList(6);
    EXPECT_EQ(NovelUtils::preloadingNovelIdList, std::vector<int>{5});
}

TEST_F(NovelUtilsTest, ANewUserIsOneActivatedLessThanThreeDaysAgo) {
    EXPECT_FALSE(NovelUtils::IsNewUser()) << "no activation stored";
    // Three days are 3 * 86400 = 259200 seconds, and that age is already too old: 259199 is the
    // last one that counts as new.
    const int64_t now = Util::LocalTicks();
    const std::pair<int64_t, bool> cases[] = {
        {0, true}, {259199, true}, {259200, false}, {259201, false}, {400000, false}};
    for (const auto& [seconds, isNew] : cases) {
        // The key holds ticks, not seconds, so the age is scaled before it is subtracted.
        LocalStorage::SetLongInt(LocalStorageKeys::ACTIVATE_TIME, now - seconds * DateTime::TICKS_PER_SECOND);
        EXPECT_EQ(NovelUtils::IsNewUser(), isNew) << seconds << " s";
    }
}

}  // namespace
