#include "storage/LocalStorageKeys.h"

#include "storage/Util.h"

namespace {
std::string Novel(int32_t novelId) {
    return "novel_" + std::to_string(novelId);
}
}  // namespace

std::string LocalStorageKeys::GetRoleNameKey(int32_t novelId, const std::string& roleId) {
    return Novel(novelId) + "_role_" + roleId + "_name";
}

std::string LocalStorageKeys::GetRoleResKey(int32_t novelId, const std::string& roleId,
                                            const std::string& resKey) {
    return Novel(novelId) + "_role_" + roleId + "_" + resKey;
}

std::string LocalStorageKeys::GetConsumerGoods(int32_t novelId, const std::string& keyId) {
    return std::to_string(novelId) + "_" + keyId;
}

std::string LocalStorageKeys::GetConsumerChapter(int32_t novelId, int32_t chapterIndex) {
    return std::to_string(novelId) + "_" + std::to_string(chapterIndex);
}

std::string LocalStorageKeys::GetNovelLikeKey(int32_t novelId) {
    return Novel(novelId) + "_like";
}

std::string LocalStorageKeys::GetChapterIndexKey(int32_t novelId) {
    return Novel(novelId) + "_chapter_index";
}

std::string LocalStorageKeys::GetChatIdKey(int32_t novelId) {
    return Novel(novelId) + "_chat_id";
}

std::string LocalStorageKeys::GetNovelScoreRecordKey(int32_t novelId) {
    return Novel(novelId) + "_score_record";
}

std::string LocalStorageKeys::GetNovelMd5Key(int32_t novelId) {
    return Novel(novelId) + "_md5";
}

std::string LocalStorageKeys::GetNovelMd5TimeKey(int32_t novelId, int64_t tag) {
    return GetNovelMd5TimeKey(novelId, std::to_string(tag));
}

std::string LocalStorageKeys::GetNovelMd5TimeKey(int32_t novelId, const std::string& tag) {
    return Novel(novelId) + "_" + tag + "_time";
}

std::string LocalStorageKeys::GetNovelNewBookKey(int32_t novelId) {
    return Novel(novelId) + "_new_book";
}

std::string LocalStorageKeys::GetNovelChapterMetaKey(int32_t novelId, const std::string& chapterIdx) {
    return "meta_novel_" + std::to_string(novelId) + "_chapter_" + chapterIdx;
}

std::string LocalStorageKeys::GetHasGainFreeTicketKey(int32_t novelId) {
    return Novel(novelId) + "_has_gained_free_ticket";
}

std::string LocalStorageKeys::GetCompleteChapterIndexKey(int32_t novelId) {
    return "novel_complete_" + std::to_string(novelId) + "_chapter_index";
}

std::string LocalStorageKeys::GetChatReadSelectNextIdKey(int32_t novelId, const std::string& chatId) {
    return "chat_novel_" + std::to_string(novelId) + "_select_nextId_" + chatId;
}

std::string LocalStorageKeys::GetTxtReadNovelChapterRecord(int32_t novelId, int32_t chapterId) {
    return "txt_novel_" + std::to_string(novelId) + "_chapter_record_" + std::to_string(chapterId);
}

std::string LocalStorageKeys::GetTxtReadNovelChapterHadRead(int32_t novelId, int32_t chapterId) {
    return "txt_novel_" + std::to_string(novelId) + "_chapter_had_read_" + std::to_string(chapterId);
}

std::string LocalStorageKeys::GetUnLoginOpenPurchaseViewTipKey() {
    return "unlogin_open_purchase_view_tip_" + Util::TodayText();
}

std::string LocalStorageKeys::GetCurshIceGiftOpenRecordKey() {
    return "purchase_crush_ice_gift_box_show_" + Util::TodayText();
}

std::string LocalStorageKeys::GetContinueCheckInItemGetTagKey(int32_t index) {
    return "mission_daily_checkin_continue_item" + std::to_string(index) + "_get_tag";
}

std::string LocalStorageKeys::GetInternalNovelCopyTagKey(const std::string& fileName,
                                                         const std::string& md5) {
    return "internal_novel_copy_tag_" + fileName + "_" + md5;
}

std::string LocalStorageKeys::GetDayPassBookEndTimeKey(int32_t novelId) {
    return "day_pass_book_end_time_" + std::to_string(novelId);
}

std::string LocalStorageKeys::GetPackagePurchaseProductBuyRecordKey(const std::string& packageId) {
    return "package_purchase_product_buy_record_" + packageId;
}

std::string LocalStorageKeys::GetMissionDailyCheckinReceivedKey(int32_t day) {
    return "missionDailyCheckin" + std::to_string(day) + "Received";
}
