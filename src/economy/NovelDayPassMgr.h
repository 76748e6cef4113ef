#pragma once
// The day pass: one story free to read for 24 hours of server time. After a
// successful day-pass purchase the story the purchase was asked for gets its
// end time, "day_pass_book_end_time_<id>" = server time + 86400 (a pass
// bought while one runs starts again from now). The free-reading rules of the
// story helpers read that key. Main thread only.
#include "engine/Singleton.h"
#include "model/BaseMgr.h"
#include "model/Novel.h"

struct BuyProductFinishEvent;

class NovelDayPassMgr : public engine::Singleton<NovelDayPassMgr>, public BaseMgr {
public:
    static constexpr const char* VIEW_NAME = "NovelDayPassView";

    // The story whose offer was opened last; never cleared.
    NovelPtr nowNovel;

    void OpenNovelDayPassView(const NovelPtr& novel);
    void OnBuyProductFinish(const BuyProductFinishEvent& info);

protected:
    void AddEvent() override;

private:
    friend class engine::Singleton<NovelDayPassMgr>;
    NovelDayPassMgr() = default;
};
