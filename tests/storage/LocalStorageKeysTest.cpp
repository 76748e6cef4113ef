#include <gtest/gtest.h>

#include <set>

#include "storage/LocalStorageKeys.h"
#include "support/TestEnv.h"

namespace {

using Keys = LocalStorageKeys;

TEST(LocalStorageKeysTest, BuildersMakeTheStoredKeyTexts) {
    const std::pair<std::string, std::string> cases[] = {
        {Keys::GetChapterIndexKey(12), "novel_12_chapter_index"},
        {Keys::GetChapterIndexKey(-1), "novel_-1_chapter_index"},
        {Keys::GetNovelChapterMetaKey(12, "config"), "meta_novel_12_chapter_config"},
        {Keys::GetNovelChapterMetaKey(12, "3"), "meta_novel_12_chapter_3"},
        {Keys::GetRoleResKey(3, "1110001", "cloth"), "novel_3_role_1110001_cloth"},
        {Keys::GetRoleNameKey(3, "1110001"), "novel_3_role_1110001_name"},
        {Keys::GetConsumerChapter(7, 4), "7_4"},
        {Keys::GetConsumerGoods(7, "c12"), "7_c12"},
        {Keys::GetNovelMd5TimeKey(5, 5), "novel_5_5_time"},
        {Keys::GetNovelMd5TimeKey(5, std::string("ab12")), "novel_5_ab12_time"},
        {Keys::GetNovelLikeKey(9), "novel_9_like"},
        {Keys::GetChatIdKey(9), "novel_9_chat_id"},
        {Keys::GetNovelScoreRecordKey(9), "novel_9_score_record"},
        {Keys::GetNovelMd5Key(9), "novel_9_md5"},
        {Keys::GetNovelNewBookKey(9), "novel_9_new_book"},
        {Keys::GetHasGainFreeTicketKey(9), "novel_9_has_gained_free_ticket"},
        {Keys::GetCompleteChapterIndexKey(9), "novel_complete_9_chapter_index"},
        {Keys::GetChatReadSelectNextIdKey(9, "c5"), "chat_novel_9_select_nextId_c5"},
        {Keys::GetTxtReadNovelChapterRecord(9, 2), "txt_novel_9_chapter_record_2"},
        {Keys::GetTxtReadNovelChapterHadRead(9, 2), "txt_novel_9_chapter_had_read_2"},
        {Keys::GetContinueCheckInItemGetTagKey(3), "mission_daily_checkin_continue_item3_get_tag"},
        {Keys::GetInternalNovelCopyTagKey("a.zip", "ff"), "internal_novel_copy_tag_a.zip_ff"},
        {Keys::GetDayPassBookEndTimeKey(9), "day_pass_book_end_time_9"},
        {Keys::GetPackagePurchaseProductBuyRecordKey("pk1"), "package_purchase_product_buy_record_pk1"},
        {Keys::GetMissionDailyCheckinReceivedKey(7), "missionDailyCheckin7Received"},
    };
    for (const auto& [built, expected] : cases) EXPECT_EQ(built, expected);
}

TEST(LocalStorageKeysTest, DateKeysFollowTheLocalDay) {
    struct Case {
        double unixSeconds;
        int64_t utcOffset;
        const char* date;
    } cases[] = {
        {1767225600.0, 0, "20260101"},             // 2026-01-01 00:00 UTC
        {1767225599.0, 0, "20251231"},             // one second earlier
        {1767225599.0, 3600, "20260101"},          // already the new year one zone east
        {1767225600.0 + 3600, -7200, "20251231"},  // still the old year two zones west
        {1709164800.0, 0, "20240229"},             // a leap day
    };
    for (const auto& c : cases) {
        qmtest::TestEnv env(c.unixSeconds, c.utcOffset);
        EXPECT_EQ(Keys::GetUnLoginOpenPurchaseViewTipKey(),
                  std::string("unlogin_open_purchase_view_tip_") + c.date);
        EXPECT_EQ(Keys::GetCurshIceGiftOpenRecordKey(),
                  std::string("purchase_crush_ice_gift_box_show_") + c.date);
    }
}

TEST(LocalStorageKeysTest, ConstantKeysAreDistinct) {
    const std::string all[] = {
        Keys::lastFreeAdWatchingTime,
        Keys::missionDailyCheckinUpdateTime,
        Keys::missionDailyCheckinStartTime,
        Keys::MISSION_DAILY_CHECKIN_CONTINUE_COUNT,
        Keys::MISSION_DAILY_LAST_CHECKIN_DATE_TIME,
        Keys::CURRENT_DIAMONDS_COUNT,
        Keys::DIAMONDS_CONSUMED,
        Keys::DIAMONDS_CONSUMED_AD,
        Keys::DIAMONDS_PAYCHECK_HISTORY,
        Keys::DIAMONDS_CONSUME_HISTORY,
        Keys::DIAMONDS_TOTAL_SPEND,
        Keys::CURRENT_TICKETS_COUNT,
        Keys::TICKETS_CONSUMED,
        Keys::TICKETS_PAYCHECK_HISTORY,
        Keys::TICKETS_CONSUME_HISTORY,
        Keys::TICKETS_TOTAL_SPEND,
        Keys::MUSIC,
        Keys::SOUND,
        Keys::HAS_NEW_VERSION,
        Keys::hasLegalDlgShowed,
        Keys::HAS_RECOMMEND_SHOWED,
        Keys::DATA_MIGRATION_COMPLETED,
        Keys::NOVEL_LAST_READING_NOVEL_ID,
        Keys::NOVEL_LAST_READING_NOVEL_NAME,
        Keys::NOVEL_LAST_READING_NOVEL_VERSION,
        Keys::CHAT_NOVEL_LAST_READING_NOVEL_ID,
        Keys::LAST_TREASURE_SCORE,
        Keys::LAST_TREASURE_SCORE_MAX,
        Keys::TREASURE_CLAIM_TIMES,
        Keys::PUSH_NOVEL_ID,
        Keys::AF_RECOMMEND_NOVEL_ID,
        Keys::PUSH_TICKET_CNT,
        Keys::PUSH_DIAMOND_CNT,
        Keys::GM_SWITCH_ON,
        Keys::NOVEL_LAST_READ_ID_LIST,
        Keys::PURCHASE_IS_BUY_CRUSH_ICE,
        Keys::PURCHASE_CRUSH_ICE_GIFT_END_TIME,
        Keys::PURCHASE_DAILY_SUCCESS_COUNT,
        Keys::PURCHASE_IS_OPEN_CRUSH_ICE,
        Keys::GM_CONNECT_URL_TAG,
        Keys::REWARD_IS_GET_VELKAADS_REWARD,
        Keys::TICKET_REWARD_READ_TIME,
        Keys::TICKET_REWARD_GET_COUNT,
        Keys::TICKET_REWARD_DATA_INIT_TIME,
        Keys::GET_VIP_DALIY_REWARD_TIME,
        Keys::ALREADY_BE_VIP_MEMBER,
        Keys::LOCAL_VIP_TEST_TAG,
        Keys::ACTIVATE_TIME,
        Keys::DEVICE_CODE,
        Keys::LAST_LOGIN_CHANNEL,
        Keys::UPLOAD_VERSION,
        Keys::TEST_REFERRER,
        Keys::USER_AVATAR,
        Keys::USER_FIRST_UNIX_TIME,
        Keys::ACHIEVEMENT_DATA,
        Keys::ACHIEVEMENT_FIRST_UNIX_TIME,
    };
    EXPECT_EQ(std::size(all), 56u);  // 47 catalogue constants and the 9 literal keys
    EXPECT_EQ(std::set<std::string>(std::begin(all), std::end(all)).size(), std::size(all));
}

}  // namespace
