#pragma once
// The chapter being read and the walk from chat to chat.
//
// Model: a chapter is two JSON files under the bound story manager's resource
// directory, "data/cp_chat_NN.json" (chat id -> chat) and
// "data/cp_select_NN.json" (select id -> option key -> option), NN the chapter
// index with a "0" in front below 10. chatConfig and optionsConfig are those
// files parsed, null when a file is missing or is no JSON object. chatIdList
// is the chat ids in ordinal text order (so "10" before "9"). chapterIndex is
// -1 until a chapter is set; chatId is null until the walk of the loaded
// chapter starts.
//
// Invariants:
// - The chapter index and chat id are mirrored into the wallet's reading
//   position (Player) whenever they change; the interactive chapter manager
//   also mirrors the index into the wardrobe offers (CloakRoomMgr).
// - The stored resume point ("novel_{id}_chat_id") is written only for a chat
//   the walk reached by itself (next id or list order) and not of type 6 or 7.
// - Loading the next chapter changes nothing when its chat file is missing or
//   unreadable: index, chat id, tables and mirrors stay on the chapter read.
// - Asynchronous loads read and parse the files on a worker thread; the
//   tables are stored and the callback runs on the main thread, never inside
//   the call that started the load.
//
// ChapterMgr::Inst is bound to NovelMgr::Inst and its score record;
// ChatNovelChapterMgr::Inst to ChatNovelMgr::Inst and the chat kind's record.
// No locks: all state belongs to the main thread.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Singleton.h"
#include "story/ChapterChat.h"

class NovelMgr;
class NovelScoreMgr;

class ChapterMgr : public engine::Singleton<ChapterMgr> {
public:
    using Table = std::shared_ptr<const nlohmann::json>;

    static ChapterMgr& Inst();
    virtual ~ChapterMgr();

    // Backdrops of a chapter whose decoding starts as its script is read, in the order they come.
    static constexpr size_t PRELOADED_BACKDROPS = 8;
    Table chatConfig;
    Table optionsConfig;
    int chapterIndex = -1;
    std::optional<std::string> chatId = std::string();
    std::optional<std::vector<std::string>> chatIdList;
    NovelMgr* novelMgr = nullptr;
    NovelScoreMgr* scoreMgr = nullptr;

    virtual void InitMgr();
    virtual void SaveChapterIndexToDB();
    virtual void SaveChatIdToDB();
    virtual void ClearChapterConfig();
    virtual int GetChapterIndexHistory(int novelId);

    void ResetCurrentChat();
    // Raised by every ResetCurrentChat: a load begun before it answers nothing.
    int LoadGeneration() const { return loadGeneration; }
    void SetChapterIndex(int index);
    void SetChatId(const std::optional<std::string>& id);

    // Loads the chapter to resume (index -1) or the next one; true when it has chats.
    bool InitNextChapterConfig();
    void InitNextChapterConfigAsync(std::function<void(bool)> callback);

    void InitChatConfig(const std::string& nn);
    void InitOptionsConfig(const std::string& nn);
    void InitChatIdList();
    void PreloadBackdrops() const;

    // The next chat of the walk (nextId given: that chat); null at the chapter's end.
    ChapterChatPtr GetNextChat(const std::string& nextId);
    ChapterChatPtr GetChat(const std::string& chatId) const;
    ChapterChatPtr GetCurrentChat() const;
    static bool CheckChatIdCanSave(const ChapterChat& chat);

    std::optional<std::vector<ChapterSelect>> GetOptionsBySelectId(const std::string& selectId) const;
    static std::string AdjustOptionPrice(const std::string& price);
    static bool IsHadOption(const ChapterChatPtr& chat) { return chat && chat->selectId != 0; }
    bool IsOptionFree(const ChapterSelect& option) const;
    static bool IsOptionTimeLimit(const ChapterChatPtr& chat) { return chat && chat->limitTimeChat; }
    // The price to pay: members pay 70 %, to the nearest whole diamond, halves to even.
    static int GetOptionPrice(const std::string& price);
    bool CheckHaveNextChapter() const;

    int GetCurrentChapterIndex() const { return chapterIndex; }
    const std::optional<std::string>& GetCurrentChatId() const { return chatId; }
    const std::optional<std::vector<std::string>>& GetChatIdList() const { return chatIdList; }
    const Table& GetChatConfig() const { return chatConfig; }
    const Table& GetOptionsConfig() const { return optionsConfig; }

    // "05" for 5, "12" for 12.
    static std::string ChapterNN(int index);
    std::string ChatFilePath(const std::string& nn) const;
    std::string SelectFilePath(const std::string& nn) const;
    // A chapter file parsed; null when missing or no JSON object (logged).
    static Table ParseTable(const std::string& path, const std::string& text);

protected:
    friend class engine::Singleton<ChapterMgr>;
    ChapterMgr();

    // Whether the chapter index goes on to the wardrobe offers.
    virtual bool FeedsWardrobe() const { return true; }

private:
    struct LoadPlan {
        bool go = false;
        int index = -1;
        bool advancing = false;  // the next chapter, not the one to resume
        int generation = 0;
    };
    struct Parsed {
        Table chats;
        Table selects;
    };
    LoadPlan BeginLoad();
    static Parsed ReadAndParse(const std::string& chatPath, const std::string& selectPath);
    bool FinishLoad(const LoadPlan& plan, Parsed parsed);
    // The id after `id` in the list order, if any.
    std::optional<std::string> IdAfter(const std::string& id) const;

    // Expires with the manager, so a parse that finishes after a test reset is dropped.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    int loadGeneration = 0;
};
