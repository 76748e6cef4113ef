#pragma once
// The text reader's two dialogs: the chapter chooser "TxtChapterView" (every
// chapter with its state; a tap turns the reader there or offers the unlock)
// and the unlock dialog "TxtChapterUnlockView" (the story's price in diamonds
// or tickets; after a successful unlock it runs its callback and closes).
//
// Invariants:
// - The chooser reads the chapter list and the unlock and read marks on every
//   render, so a refresh after an unlock shows the new state.
// - The unlock button acts once per tap and never after a success; a close
//   never runs the callback.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/Novel.h"
#include "model/records/TextNovelChapterList.h"
#include "ui/BaseDialog.h"

namespace gui {
class GButton;
class GList;
class GLoader;
class GObject;
class GTextField;
}  // namespace gui

class TxtChapterView : public BaseDialog {
public:
    static constexpr float SLIDE_SECONDS = 0.2f;

    gui::GTextField* titleTxt = nullptr;
    gui::GTextField* chapterCountTxt = nullptr;
    gui::GLoader* iconLoader = nullptr;
    gui::GList* itemList = nullptr;
    gui::GObject* content = nullptr;
    const std::vector<TextNovelChapter>* chaptersList = nullptr;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void InitView();
    void RenderItemListItem(int index, gui::GObject* row);
    void OnClickChapterItem(gui::GObject* item);
    void TurnToTargetChapter(const TextNovelChapter& chapter);

    // A chapter name's label ("Chapter 3") and title; a name without "Chapter N "
    // gives "Chapter " + index and the whole name.
    static std::pair<std::string, std::string> SplitName(const TextNovelChapter& chapter);
    // "lock", "reading", "hadread" or "unread".
    static std::string StateOf(const TextNovelChapter& chapter, int index);

private:
    void PlaySlideIn();
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

class TxtChapterUnlockView : public BaseDialog {
public:
    static inline const std::string PURCHASE_SOURCE = "cdnovelsreading";

    gui::GObject* descTxt = nullptr;
    gui::GButton* unlockBtn = nullptr;
    gui::GButton* closeBtn = nullptr;
    gui::GObject* diamondIcon = nullptr;
    gui::GObject* ticketIcon = nullptr;
    gui::GObject* priceTxt = nullptr;
    TextNovelChapter chapterInfo;
    NovelPtr novel;
    bool isUseDiamond = true;
    int count = 0;
    std::function<void()> callback;
    std::string descStr =
        "[size=53][color=#2A1D3D]Chapter {0} will take [size=60][color=#C168F9][b]{1}[/b][/color][/size] {2} "
        "to "
        "unlock. Support the author in bringing you awesome stories.[/color][/size]";

    // The store's offer for the missing currency (PurchaseMgr::TryGoToPurchase, filled by the
    // composition root; empty, the call is logged).
    static inline std::function<void(const std::string& source, bool isUseDiamond)> tryGoToPurchase;
    static void TryGoToPurchase(const std::string& source, bool useDiamond);

    // Fills the slot that TxtNovelMgr::OpenChapterUnlockView calls on the dialog it opened.
    static void FillSlots();

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void SetInfo(const NovelPtr& novel, const TextNovelChapter& chapterInfo, std::function<void()> callback);
    nlohmann::ordered_json GetPointInfo() const;
    void OnClickUnlockBtn();
    void OnClickCloseBtn();

private:
    bool unlocked_ = false;
};
