#pragma once
// The chapter-complete dialog at the end of a chapter: the story's picture,
// what the next chapter holds, and three buttons: unlock (with the ticket
// count when a ticket is needed), restart and close. Each button only runs
// the handler its opener gave. At the end of the second chapter it also
// offers the first-purchase gift while that is not bought.
#include <functional>

#include "ui/BaseDialog.h"

namespace gui {
class GButton;
class GLoader;
class GObject;
}  // namespace gui

class TicketChapterConsumeView : public BaseDialog {
public:
    static constexpr const char* VIEW_NAME = "TicketChapterConsumeView";
    static constexpr int GIFT_CHAPTER_INDEX = 2;

    gui::GButton* restartBtn = nullptr;
    gui::GButton* closeBtn = nullptr;
    gui::GButton* consumeBtn = nullptr;
    gui::GObject* tipTxt = nullptr;
    gui::GObject* contentTxt = nullptr;
    gui::GLoader* bookIcon = nullptr;
    gui::GObject* ticketIcon = nullptr;
    gui::GObject* title = nullptr;
    std::function<void()> nextChapterHandler;
    std::function<void()> restartHandler;
    std::function<void()> closeHandler;

    void Init() override;
    void AddEvent() override;
    void SetInfo(int ticketConsume, std::function<void()> nextChapter, std::function<void()> restart,
                 std::function<void()> close);
    void OnClickRestartBtn();
    void OnClickCloseBtn();
    void OnClickConsumeBtn();

    // "PROLOGUE COMPLETED" after the prologue, else "CHAPTER n COMPLETED".
    static std::string TipText(int chapterIndex);

private:
    void CheckCrushIceGift();
};
