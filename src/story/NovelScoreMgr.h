#pragma once
// Points a story's chats give once shown, and the range test of chats that
// depend on them.
//
// Model: the record lives only in the key-value store, under
// "novel_" + N + "_score_record" with N the id of the bound story manager's
// story (0 without one): a compact JSON object of chat id -> points. Every
// operation reads it anew and writes it back whole. A sum counts the chats
// whose ids are numerically below the asked one, over the whole story.
//
// The interactive kind's record is bound to NovelMgr::Inst; the chat kind
// binds its own (ChatNovelScoreMgr, on ChatNovelMgr::Inst), so reading a chat
// story keeps its points under its own id. Main thread only.
#include <map>
#include <optional>
#include <string>

#include "engine/Singleton.h"
#include "story/ChapterChat.h"

class NovelMgr;

class NovelScoreMgr : public engine::Singleton<NovelScoreMgr> {
public:
    using ScoreRecord = std::map<std::string, std::optional<int>>;

    static NovelScoreMgr& Inst();
    virtual ~NovelScoreMgr() = default;

    NovelMgr* novelMgr = nullptr;

    virtual void InitMgr();

    // The stored record; empty when nothing (or no JSON object) is stored.
    ScoreRecord GetScoreRecordMap() const;
    // Sum of the points of every chat id numerically below chatId; 0 for an empty id.
    int GetScore(const std::string& chatId) const;
    // Records the chat's points; a score of 0 clears the whole record.
    void SetScore(const ChapterChatPtr& chat);
    // Whether the sum before the chat lies in its "min-max" range (both inclusive).
    bool CheckScoreInRangeByChat(const ChapterChatPtr& chat) const;
    void ResetAllScore();
    // Sets to 0 the points of the chat and of every chat id numerically above it.
    void ResetScoreByChatId(const std::string& chatId);

    std::string RecordKey() const;

protected:
    friend class engine::Singleton<NovelScoreMgr>;
    NovelScoreMgr() = default;

    void Store(const ScoreRecord& record);
};

class ChatNovelScoreMgr : public NovelScoreMgr, public engine::Singleton<ChatNovelScoreMgr> {
public:
    static ChatNovelScoreMgr& Inst();
    void InitMgr() override;

private:
    friend class engine::Singleton<ChatNovelScoreMgr>;
    ChatNovelScoreMgr() = default;
};
