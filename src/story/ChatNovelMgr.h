#pragma once
// The story manager of chat stories: a story in one whole-story package, read
// in the chat-story reader, with its own chapter, role and score managers and
// no wardrobe.
#include "story/NovelMgr.h"

class ChatNovelMgr : public NovelMgr, public engine::Singleton<ChatNovelMgr> {
public:
    static ChatNovelMgr& Inst();

    void InitMgr() override;
    void EnterRead(const NovelPtr& novel, const std::string& dir) override;
    void SetReadingHistory() override;
    void LoadNovelRes(const NovelPtr& novel, ProgressAct progressAct, SuccessAct loadSuccessAct,
                      FailAct loadFailAct) override;
    // Every chapter comes with the whole-story package: installed means the next one is there.
    bool CheckNowNovelNextChapterDirExist() const override;

private:
    friend class engine::Singleton<ChatNovelMgr>;
    ChatNovelMgr() = default;
};
