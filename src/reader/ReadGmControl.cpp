/*
 * Ties a panel on the reading screen to the current reading position and to a jump. Init finds the
 * widgets, fills both labels from Player and subscribes to ReadNextChatDoneEvent, after which
 * UpdateInfo refreshes the labels when a line has been staged. A click passes through the virtual
 * OnClickJumpBtn into JumpWith, so the two classes differ only in the story manager they hand
 * over.
 */
#include "reader/ReadGmControl.h"

#include <algorithm>

#include "account/Player.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GButton.h"
#include "gui/GComponent.h"
#include "gui/GTextField.h"
#include "gui/GTextInput.h"
#include "gui/UIPanel.h"
#include "model/ReadEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChatNovelMgr.h"
#include "story/NovelMgr.h"

ReadGmControl::~ReadGmControl() {
    RemoveEvents();
}

// The registered flag makes a repeated call harmless: Init calls this before it registers, and the
// destructor calls it at the end.
void ReadGmControl::RemoveEvents() {
    if (!registered) return;
    registered = false;
    // The button dies with the screen's panel; only the bus outlives it.
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().Unregister<ReadNextChatDoneEvent>(this);
}

void ReadGmControl::Init() {
    auto* panel = Owner().GetComponent<gui::UIPanel>();
    gui::GComponent* root = panel ? panel->ui() : nullptr;
    gmInfo = root ? root->GetChild<gui::GComponent>("gmInfo") : nullptr;
    if (!gmInfo) {
        engine::LogWarning("ReadGmControl: the reading screen has no gmInfo");
        // On a first Init this leaves registered false, so the destructor has nothing to take off
        // the bus.
        return;
    }
    chapterIndexTxt = gmInfo->GetChild<gui::GTextField>("chapterIndexTxt");
    chatIdTxt = gmInfo->GetChild<gui::GTextField>("chatIdTxt");
    chapterInputTxt = gmInfo->GetChild<gui::GTextInput>("chapterInputTxt");
    chatIdInputTxt = gmInfo->GetChild<gui::GTextInput>("chatIdInputTxt");
    jumpBtn = gmInfo->GetChild<gui::GButton>("jumpBtn");

    // Read once per reader start: a change while reading shows next time.
    gmInfo->SetVisible(LocalStorage::GetBool(LocalStorageKeys::GM_SWITCH_ON, false) && commandsAllowed());
    if (chapterIndexTxt) chapterIndexTxt->SetText(std::to_string(Player::Inst().GetChapterIndex()));
    if (chatIdTxt) chatIdTxt->SetText(Player::Inst().GetChatId());

    // Drops an earlier registration, so a second Init does not leave two handlers for one event.
    RemoveEvents();
    registered = true;
    if (jumpBtn) {
        jumpBtn->onClick.RemoveOwner(this);
        jumpBtn->onClick.Add([this] { OnClickJumpBtn(); }, this);
    }
    engine::EventBus::Inst().Register<ReadNextChatDoneEvent>(
        this, [this](const ReadNextChatDoneEvent& e) { UpdateInfo(e.chat); });
}

void ReadGmControl::UpdateInfo(const ChapterChatPtr& chat) {
    if (chapterIndexTxt) chapterIndexTxt->SetText(std::to_string(Player::Inst().GetChapterIndex()));
    // A null chat blanks the id label, while the chapter still comes from Player.
    if (chatIdTxt) chatIdTxt->SetText(chat ? chat->id : std::string());
}

std::optional<int> ReadGmControl::ParseJumpChapter(const std::string& text, const NovelPtr& novel) {
    // Nine digits give at most 999999999, which fits a 32-bit int, so std::stoi cannot throw
    // out_of_range; the digit check below rules out invalid_argument.
    if (text.empty() || text.size() > 9) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int index = std::stoi(text);
    if (!novel) return std::nullopt;
    bool numbered = false;
    for (const ChapterResItem& item : novel->chapter) {
        // The "config" entry is no chapter and does not count as numbered. With chapters "1" and
        // "2", the text "02" gives 2 and "7" gives nothing.
        if (item.chapterNum == "config") continue;
        numbered = true;
        if (item.chapterNum == std::to_string(index)) return index;
    }
    // Without a chapter list (a chat story) the chapters run from 0 to the latest, as the readers count them.
    if (!numbered && index <= novel->latestChapter) return index;
    return std::nullopt;
}

void ReadGmControl::JumpWith(NovelMgr& mgr) {
    if (!chapterInputTxt || !chatIdInputTxt) return;
    // The switch alone is a gesture any user can make: a jump past a locked chapter needs the panel's rights.
    if (!commandsAllowed()) {
        engine::LogWarning("ReadGmControl: the debug tools are locked; no jump");
        return;
    }
    const std::string chapterText = chapterInputTxt->Text();
    const std::string chatId = chatIdInputTxt->Text();
    if (chapterText.empty() || chatId.empty()) return;
    const NovelPtr novel = mgr.GetCurrentNovel();
    const std::optional<int> chapter = ParseJumpChapter(chapterText, novel);
    if (!chapter) return;
    // A parsed chapter implies a novel, since ParseJumpChapter gives nothing for a null one. The
    // position is saved before the story is opened again, so that the opening can find it.
    mgr.SaveNovelProgressToDB(novel->id, *chapter, chatId);
    mgr.ReturnToStore(true);
    mgr.OpenNovelLoading(novel);
}

void ReadGmControl::OnClickJumpBtn() {
    JumpWith(NovelMgr::Inst());
}

void ChatReadGmControl::OnClickJumpBtn() {
    JumpWith(ChatNovelMgr::Inst());
}
