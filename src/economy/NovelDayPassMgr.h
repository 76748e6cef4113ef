#pragma once
// The day pass: one story free to read for 24 hours of server time. The
// purchase manager grants each credited day-pass purchase here, inside its
// credit's transaction: the story the purchase was asked for gets its
// end time, "day_pass_book_end_time_<id>" = server time + 86400 (a pass
// bought while one runs starts again from now). The free-reading rules of the
// story helpers read that key. Main thread only.
#include "engine/Singleton.h"
#include "model/BaseMgr.h"
#include "model/Novel.h"

class NovelDayPassMgr : public engine::Singleton<NovelDayPassMgr>, public BaseMgr {
public:
    static constexpr const char* VIEW_NAME = "NovelDayPassView";

    // The story whose offer was opened last; never cleared.
    NovelPtr nowNovel;

    void OpenNovelDayPassView(const NovelPtr& novel);
    // One bought pass for the story (0 or below: no story known, nothing granted, logged).
    void GrantPass(int32_t novelId);

private:
    friend class engine::Singleton<NovelDayPassMgr>;
    NovelDayPassMgr() = default;
};
