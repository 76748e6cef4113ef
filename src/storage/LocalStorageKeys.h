#pragma once
// Every key of the key-value store, in one place. The key texts are a stored
// format: they travel to the service with the cloud save and come back on
// another device, so a key that differs by one character is another key.
// New keys are added here, never spelt out elsewhere.
#include <cstdint>
#include <string>

class LocalStorageKeys {
public:
    LocalStorageKeys() = delete;

    // ---- Constant keys ----
    static inline const std::string lastFreeAdWatchingTime = "last_free_ad_watching_time";
    static inline const std::string missionDailyCheckinUpdateTime = "mission_daily_checkin_update_time";
    static inline const std::string missionDailyCheckinStartTime = "mission_daily_checkin_start_time";
    static inline const std::string MISSION_DAILY_CHECKIN_CONTINUE_COUNT =
        "mission_daily_checkin_continue_count";
    static inline const std::string MISSION_DAILY_LAST_CHECKIN_DATE_TIME =
        "mission_daily_last_checkin_date_time";
    static inline const std::string CURRENT_DIAMONDS_COUNT = "currentDiamondsCount";
    static inline const std::string DIAMONDS_CONSUMED = "diamondsConsumed";
    static inline const std::string DIAMONDS_CONSUMED_AD = "diamondsConsumedAD";
    static inline const std::string DIAMONDS_PAYCHECK_HISTORY = "DiamondsPayCheckHistory";
    static inline const std::string DIAMONDS_CONSUME_HISTORY = "DiamondsConsumeHistory";
    static inline const std::string DIAMONDS_TOTAL_SPEND = "diamonds_total_spend";
    static inline const std::string CURRENT_TICKETS_COUNT = "currentTicketsCount";
    static inline const std::string TICKETS_CONSUMED = "TicketsConsumed";
    static inline const std::string TICKETS_PAYCHECK_HISTORY = "TicketsPayCheckHistory";
    static inline const std::string TICKETS_CONSUME_HISTORY = "TicketsConsumeHistory";
    static inline const std::string TICKETS_TOTAL_SPEND = "TicketsTotalSpend";
    static inline const std::string MUSIC = "music";
    static inline const std::string SOUND = "sound";
    static inline const std::string HAS_NEW_VERSION = "hasNewVersion";
    static inline const std::string hasLegalDlgShowed = "hasLegalDlgShowed";
    static inline const std::string HAS_RECOMMEND_SHOWED = "has_recommend_showed";
    static inline const std::string DATA_MIGRATION_COMPLETED = "cocos_data_migration_completed";
    static inline const std::string NOVEL_LAST_READING_NOVEL_ID = "novel_last_reading_novel_id";
    static inline const std::string NOVEL_LAST_READING_NOVEL_NAME = "novel_last_reading_novel_name";
    static inline const std::string NOVEL_LAST_READING_NOVEL_VERSION = "novel_last_reading_novel_version";
    static inline const std::string CHAT_NOVEL_LAST_READING_NOVEL_ID = "chat_novel_last_reading_novel_id";
    static inline const std::string LAST_TREASURE_SCORE = "last_treasure_score";
    static inline const std::string LAST_TREASURE_SCORE_MAX = "last_treasure_score_max";
    static inline const std::string TREASURE_CLAIM_TIMES = "treasure_claim_times";
    static inline const std::string PUSH_NOVEL_ID = "push_novel_id";
    static inline const std::string AF_RECOMMEND_NOVEL_ID = "af_recommend_novel_id";
    static inline const std::string PUSH_TICKET_CNT = "push_ticket_cnt";
    static inline const std::string PUSH_DIAMOND_CNT = "push_diamond_cnt";
    static inline const std::string GM_SWITCH_ON = "gm_switch_on";
    static inline const std::string NOVEL_LAST_READ_ID_LIST = "novel_last_read_id_list";
    static inline const std::string PURCHASE_IS_BUY_CRUSH_ICE = "purchase_is_buy_crush_ice";
    static inline const std::string PURCHASE_CRUSH_ICE_GIFT_END_TIME = "purchase_crush_ice_gift_end_time";
    static inline const std::string PURCHASE_DAILY_SUCCESS_COUNT = "purchase_daily_success_count";
    static inline const std::string PURCHASE_IS_OPEN_CRUSH_ICE = "purchase_is_open_crush_ice";
    static inline const std::string GM_CONNECT_URL_TAG = "gm_connect_url_tag";
    static inline const std::string REWARD_IS_GET_VELKAADS_REWARD = "reward_is_get_velkaads_reward";
    static inline const std::string TICKET_REWARD_READ_TIME = "ticket_reward_read_time";
    static inline const std::string TICKET_REWARD_GET_COUNT = "ticket_reward_get_count";
    static inline const std::string TICKET_REWARD_DATA_INIT_TIME = "ticket_reward_data_init_time";
    static inline const std::string GET_VIP_DALIY_REWARD_TIME = "get_vip_daliy_reward_time";
    static inline const std::string ALREADY_BE_VIP_MEMBER = "already_be_vip_member";
    static inline const std::string LOCAL_VIP_TEST_TAG = "local_vip_test_tag";
    // The purchase that went to the store and is not answered yet, and the
    // order ids credited last; both belong to this device's store, so their
    // prefix keeps them out of the cloud save.
    static inline const std::string PURCHASE_LOCAL_PREFIX = "purchase_local_";
    static inline const std::string PURCHASE_LOCAL_OPEN_REQUEST = "purchase_local_open_request";
    static inline const std::string PURCHASE_LOCAL_CREDITED_ORDERS = "purchase_local_credited_orders";
    static inline const std::string PURCHASE_LOCAL_DAY_PASS_STORIES = "purchase_local_day_pass_stories";

    // ---- Key builders (numbers in plain decimal, "-" before a negative one) ----
    static std::string GetRoleNameKey(int32_t novelId, const std::string& roleId);
    static std::string GetRoleResKey(int32_t novelId, const std::string& roleId, const std::string& resKey);
    // Not keys: entries of the comma-joined consumed lists.
    static std::string GetConsumerGoods(int32_t novelId, const std::string& keyId);
    static std::string GetConsumerChapter(int32_t novelId, int32_t chapterIndex);
    static std::string GetNovelLikeKey(int32_t novelId);
    static std::string GetChapterIndexKey(int32_t novelId);
    static std::string GetChatIdKey(int32_t novelId);
    static std::string GetNovelScoreRecordKey(int32_t novelId);
    static std::string GetNovelMd5Key(int32_t novelId);
    // The tag is written as its own text: a number in decimal, a text unchanged.
    static std::string GetNovelMd5TimeKey(int32_t novelId, int64_t tag);
    static std::string GetNovelMd5TimeKey(int32_t novelId, const std::string& tag);
    static std::string GetNovelNewBookKey(int32_t novelId);
    static std::string GetNovelChapterMetaKey(int32_t novelId, const std::string& chapterIdx);
    static std::string GetHasGainFreeTicketKey(int32_t novelId);
    static std::string GetCompleteChapterIndexKey(int32_t novelId);
    static std::string GetChatReadSelectNextIdKey(int32_t novelId, const std::string& chatId);
    static std::string GetTxtReadNovelChapterRecord(int32_t novelId, int32_t chapterId);
    static std::string GetTxtReadNovelChapterHadRead(int32_t novelId, int32_t chapterId);
    // The two date keys change at local midnight: each call reads today's local date.
    static std::string GetUnLoginOpenPurchaseViewTipKey();
    static std::string GetCurshIceGiftOpenRecordKey();
    static std::string GetContinueCheckInItemGetTagKey(int32_t index);
    static std::string GetInternalNovelCopyTagKey(const std::string& fileName, const std::string& md5);
    static std::string GetDayPassBookEndTimeKey(int32_t novelId);
    static std::string GetPackagePurchaseProductBuyRecordKey(const std::string& packageId);

    // ---- Keys their owners spell out as literals, kept here so the whole set is known ----
    static inline const std::string ACTIVATE_TIME = "ActivateTime";
    static inline const std::string DEVICE_CODE = "deviceCode";
    static inline const std::string LAST_LOGIN_CHANNEL = "last_login_channel";
    static inline const std::string UPLOAD_VERSION = "uploadVersion";
    static inline const std::string TEST_REFERRER = "testReferrer";
    static inline const std::string USER_AVATAR = "UserAvatar";
    static inline const std::string USER_FIRST_UNIX_TIME = "UserFirstUnixTime";
    static inline const std::string ACHIEVEMENT_DATA = "AchievementData";
    static inline const std::string ACHIEVEMENT_FIRST_UNIX_TIME = "AchievementFirstUnixTime";
    // "missionDailyCheckin" + day (1 to 7 of the check-in cycle) + "Received".
    static std::string GetMissionDailyCheckinReceivedKey(int32_t day);
};
