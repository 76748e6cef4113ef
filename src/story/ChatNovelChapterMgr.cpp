#include "story/ChatNovelChapterMgr.h"

#include <algorithm>
#include <set>

#include "engine/Log.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChatNovelMgr.h"
#include "story/LazyInst.h"
#include "story/NovelScoreMgr.h"
#include "story/ScriptValue.h"

ChatNovelChapterMgr& ChatNovelChapterMgr::Inst() {
    return LazyInst<ChatNovelChapterMgr>();
}

void ChatNovelChapterMgr::InitMgr() {
    novelMgr = &ChatNovelMgr::Inst();
    scoreMgr = &ChatNovelScoreMgr::Inst();
}

std::string ChatNovelChapterMgr::GetNextId(const ChapterChat& chat) const {
    if (!chat.nextId.empty()) return chat.nextId;
    if (!chatIdList) return {};
    auto it = std::lower_bound(chatIdList->begin(), chatIdList->end(), chat.id);
    if (it == chatIdList->end() || *it != chat.id || ++it == chatIdList->end()) return {};
    return *it;
}

std::vector<ChapterChatPtr> ChatNovelChapterMgr::GetHistroyChats(const ChapterChat& nowChat) const {
    std::vector<ChapterChatPtr> history;
    if (!chatIdList || chatIdList->empty()) return history;
    const auto now = ScriptValue::ParseInteger(nowChat.id);
    if (!now) return history;
    std::set<std::string> taken;
    std::string id = chatIdList->front();
    while (!id.empty()) {
        const auto number = ScriptValue::ParseInteger(id);
        if (!number || *number >= *now) break;
        if (!taken.insert(id).second) {
            engine::LogError("ERROR 获取文本小说历史记录出现循环 该id已经添加过了" + id);
            break;
        }
        ChapterChatPtr chat = GetChat(id);
        if (!chat) {
            // A next id that names no chat: the history ends where the script does.
            engine::LogWarning("ChatNovelChapterMgr: the history reaches chat " + id +
                               ", which the chapter lacks");
            break;
        }
        // A chat its score range kept out of the walk was never shown; the way goes on past it.
        if (!scoreMgr || scoreMgr->CheckScoreInRangeByChat(chat)) history.push_back(chat);
        if (IsHadOption(chat)) {
            // The branch taken is the one the reader stored; without it the way on is unknown.
            id = LocalStorage::GetString(LocalStorageKeys::GetChatReadSelectNextIdKey(novelMgr->GetId(), id));
            continue;
        }
        id = GetNextId(*chat);
    }
    return history;
}
