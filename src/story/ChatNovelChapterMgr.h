#pragma once
// The chapter manager of chat stories: the same state and walk as ChapterMgr,
// bound to ChatNovelMgr::Inst and the chat kind's score record, plus the
// history the chat-story reader shows when it opens. A chat story has no
// wardrobe, so its chapter index is not mirrored there.
#include <string>
#include <vector>

#include "story/ChapterMgr.h"

class ChatNovelChapterMgr : public ChapterMgr, public engine::Singleton<ChatNovelChapterMgr> {
public:
    static ChatNovelChapterMgr& Inst();

    void InitMgr() override;

    // The chats walked before nowChat, from the chapter's first one by next ids
    // and the list order; a loop ends it (logged).
    std::vector<ChapterChatPtr> GetHistroyChats(const ChapterChat& nowChat) const;
    // The chat's next id, else the id after it in the list; "" after the last.
    std::string GetNextId(const ChapterChat& chat) const;

protected:
    bool FeedsWardrobe() const override { return false; }

private:
    friend class engine::Singleton<ChatNovelChapterMgr>;
    ChatNovelChapterMgr() = default;
};
