#pragma once
// The text-story reader "TxtReadView": three controllers on the screen's
// object. TxtReadMainControl turns chapters and keeps the reading place,
// TxtListControl shows one chapter's rows in a virtual list and reports pulls
// past its edges, TxtInfoControl shows the top and bottom bars for 2 s after
// a tap.
//
// Invariants:
// - The list shows the text-story manager's current chapter; a turn replaces
//   its rows only after the manager has made the target current (so index,
//   saved position and rows change together).
// - The place saved for a chapter is the order of the last row in view.
// Main thread only; the next-frame steps and the bar timer are UI timers
// owned by the controllers and removed with them.
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "gui/TimerCallback.h"
#include "story/TxtReadListItemInfo.h"

namespace gui {
class GButton;
class GComponent;
class GList;
class GObject;
class GTextField;
}  // namespace gui

enum class TxtReadAddChapterType { WithRecord = 0, Top = 1, Bottom = 2 };

// The root component of the screen the controller sits on (null before its panel is built).
gui::GComponent* ReaderRoot(const engine::Component& component);

class TxtListControl : public engine::Component {
public:
    static constexpr float PULL_SENSITIVITY = 250;

    gui::GList* txtList = nullptr;
    std::vector<TxtReadListItemInfo> txtDataList;

    ~TxtListControl() override;
    void Init();
    void RenderItemListItem(int index, gui::GObject* row);
    void AddTxtReadChapter(std::vector<TxtReadListItemInfo> rows);
    void AddTxtReadChapterToTop(std::vector<TxtReadListItemInfo> rows);
    void AddTxtReadChapterToBottom(std::vector<TxtReadListItemInfo> rows);
    void AddTxtReadChapterWithRecord(std::vector<TxtReadListItemInfo> rows, int record);
    // The order of the last row at least partly in view; 0 for an empty list.
    int GetTxtListLastCanViewOrder() const;
    void RemoveEvent();
    void OnDestroy() override { RemoveEvent(); }

private:
    gui::TimerCallback restTimer_;
};

class TxtInfoControl : public engine::Component {
public:
    static constexpr float OFFSET = 500;
    static constexpr float TWEEN_SECONDS = 0.2f;
    static constexpr float SHOW_SECONDS = 2;

    gui::GObject* topNode = nullptr;
    gui::GObject* bottomNode = nullptr;
    gui::GTextField* chapterTxt = nullptr;
    gui::GTextField* titleTxt = nullptr;
    gui::GList* txtList = nullptr;
    float topNodeY = 0;
    float bottomNodeY = 0;
    bool isShowTopBottom = false;

    ~TxtInfoControl() override;
    void Init();
    void UpdateInfo();
    void ShowTopBottom();
    void HideTopBottom();
    void OnClickList();
    void RemoveEvent();
    void OnDestroy() override { RemoveEvent(); }

private:
    gui::TimerCallback hideTimer_;
};

class TxtReadMainControl : public engine::Component {
public:
    static inline const std::string DOWNLOAD_FAILED =
        "The resource download failed due to unknown reasons, please try again.";
    static inline const std::string RETRY = "Retry";

    TxtInfoControl* infoControl = nullptr;
    TxtListControl* listControl = nullptr;
    gui::GButton* categroyBtn = nullptr;
    gui::GButton* returnBtn = nullptr;
    gui::GList* txtList = nullptr;

    ~TxtReadMainControl() override;
    void Start() override;
    void OnDestroy() override;

    void Init();
    void AddEvent();
    void RemoveEvent();
    void InitTxtRead(TxtReadAddChapterType type);
    virtual void ReplayGame();
    void SaveRecord();
    void GameOver();

    void OnTurnToNext();
    void OnTurnToLast();
    void OnTurnToTarget(int chapterIndex);
    void OnClickCategroyBtn();
    void OnClickReturnBtn();

    void __TurnToChapter(int chapterIndex, std::function<void()> callback);
    void RetryLoad(int chapterIndex, std::function<void()> callback);

private:
    // A chapter turn guarded by its unlock: made now when unlocked, else after an unlock.
    void TurnGuarded(int target, std::function<void()> turn);
    bool inited_ = false;
    gui::TimerCallback saveLater_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
