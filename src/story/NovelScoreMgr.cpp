/*
 * Stores the points of a story's chats and decides from their sum whether a later chat may appear.
 * SetScore and ResetScoreByChatId load the whole record, change the copy and write it back through
 * Store, while GetScore and the range check only read. The storage key follows the bound manager's
 * current story, so calls belong between entering and leaving it; outside that they work on the
 * record of story 0.
 */
#include "story/NovelScoreMgr.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChatNovelMgr.h"
#include "story/LazyInst.h"
#include "story/NovelMgr.h"
#include "story/ScriptValue.h"

namespace {

// A record member's id as a number; chat ids are decimal integers.
std::optional<int64_t> IdNumber(const std::string& id) {
    return ScriptValue::ParseInteger(id);
}

}  // namespace

NovelScoreMgr& NovelScoreMgr::Inst() {
    return LazyInst<NovelScoreMgr>();
}

void NovelScoreMgr::InitMgr() {
    novelMgr = &NovelMgr::Inst();
}

std::string NovelScoreMgr::RecordKey() const {
    return LocalStorageKeys::GetNovelScoreRecordKey(novelMgr ? novelMgr->GetId() : 0);
}

NovelScoreMgr::ScoreRecord NovelScoreMgr::GetScoreRecordMap() const {
    ScoreRecord record;
    const std::string text = LocalStorage::GetString(RecordKey());
    if (text.empty()) return record;
    // The last argument turns exceptions off, so damaged text yields a discarded value, tested
    // below, instead of a throw.
    const nlohmann::json stored = nlohmann::json::parse(text, nullptr, false);
    if (stored.is_discarded() || !stored.is_object()) {
        engine::LogWarning("NovelScoreMgr: " + RecordKey() + " holds no JSON object; it counts as empty");
        return record;
    }
    for (const auto& [id, points] : stored.items()) {
        if (points.is_number_integer()) {
            record[id] = points.get<int>();
        } else {
            // The chat stays in the record without points, so Store writes it back as null. From
            // {"101":2,"102":null,"103":"x"} only 101 has points, and only 103 is logged.
            record[id] = std::nullopt;
            if (!points.is_null())
                engine::LogWarning("NovelScoreMgr: the points of chat " + id + " are no integer");
        }
    }
    return record;
}

int NovelScoreMgr::GetScore(const std::string& chatId) const {
    if (chatId.empty()) return 0;
    const auto limit = ScriptValue::ParseInt32(chatId);
    if (!limit) {
        engine::LogWarning("NovelScoreMgr: chat id " + chatId + " is no number; its sum is 0");
        return 0;
    }
    int sum = 0;
    // The map is sorted as text, with "10" and "11" before "9", so the loop cannot stop early and
    // compares numbers. With {"9":1,"10":2,"11":4} the sum for chat 11 is 3; its own points are
    // left out.
    for (const auto& [id, points] : GetScoreRecordMap()) {
        const auto number = IdNumber(id);
        if (points && number && *number < *limit) sum += *points;
    }
    return sum;
}

void NovelScoreMgr::Store(const ScoreRecord& record) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [id, points] : record) {
        if (points)
            out[id] = *points;
        else
            out[id] = nullptr;
    }
    LocalStorage::SetString(RecordKey(), out.dump());
}

void NovelScoreMgr::SetScore(const ChapterChatPtr& chat) {
    if (!chat || !chat->score) return;
    // Zero works as a reset command in the script and is not stored as points.
    if (*chat->score == 0) {
        ResetAllScore();
        return;
    }
    ScoreRecord record = GetScoreRecordMap();
    // Assigned rather than added, so showing a chat again does not count its points twice.
    record[chat->id] = *chat->score;
    Store(record);
}

bool NovelScoreMgr::CheckScoreInRangeByChat(const ChapterChatPtr& chat) const {
    if (!chat || chat->scoreRange.empty()) return true;
    const int sum = GetScore(chat->id);
    const std::string& range = chat->scoreRange;
    // A range without a hyphen is a minimum.
    const size_t hyphen = range.find('-');
    // "5-10" gives the bounds 5 and 10, "5" and "5-" only a minimum, "-10" only a maximum. The
    // first hyphen always separates, so a bound cannot be negative.
    const std::string low = range.substr(0, hyphen);
    std::string high;
    // The upper bound ends at a second hyphen if there is one: "5-10-3" gives 10.
    if (hyphen != std::string::npos)
        high = range.substr(hyphen + 1, range.find('-', hyphen + 1) - hyphen - 1);
    auto bound = [&](const std::string& text) {
        auto value = ScriptValue::ParseInteger(text);
        if (!value)
            engine::LogWarning("NovelScoreMgr: chat " + chat->id + " has the range \"" + range +
                               "\" whose bound is no number; that bound admits every sum");
        return value;
    };
    if (!low.empty()) {
        if (auto min = bound(low); min && sum < *min) return false;
    }
    if (high.empty()) return true;
    auto max = bound(high);
    return !max || sum <= *max;
}

void NovelScoreMgr::ResetAllScore() {
    LocalStorage::Remove(RecordKey());
}

// Entries are set to 0, not erased, and those without points become 0 as well: from "100",
// {"99":1,"100":2,"101":null} turns into 1, 0, 0. A chat id that is no number changes nothing.
void NovelScoreMgr::ResetScoreByChatId(const std::string& chatId) {
    if (chatId.empty()) return;
    const auto from = IdNumber(chatId);
    ScoreRecord record = GetScoreRecordMap();
    for (auto& [id, points] : record) {
        const auto number = IdNumber(id);
        if (from && number && *number >= *from) points = 0;
    }
    Store(record);
}

ChatNovelScoreMgr& ChatNovelScoreMgr::Inst() {
    return LazyInst<ChatNovelScoreMgr>();
}

// Only the bound manager differs from the base; through RecordKey that moves every read and write
// to the chat story's record.
void ChatNovelScoreMgr::InitMgr() {
    novelMgr = &ChatNovelMgr::Inst();
}
