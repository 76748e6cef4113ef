#include "app/AutomationFacts.h"

#if QM_DEBUG_TOOLS
#include <string>
#include <utility>

#include "devtools/AutomationPort.h"
#include "gui/GComponent.h"
#include "gui/UIPanel.h"
#include "reader/ReadBaseDialog.h"
#include "reader/ReadDialogControl.h"
#include "reader/ReadMainControl.h"
#include "reader/ReadMessageDialog.h"
#include "reader/ReadNameInputDialog.h"
#include "reader/ReadPhoneDialog.h"
#include "reader/ReadRoleDialog.h"
#include "reader/ReadRoleSelectDialog.h"
#include "reader/ReadShowDialog.h"
#include "reader/text/TxtReadControls.h"
#include "story/ChapterMgr.h"
#include "story/NovelMgr.h"
#include "story/TxtNovelChapterMgr.h"
#include "story/TxtNovelMgr.h"
#include "ui/UIMgr.h"

namespace {

// The box the interactive and chat readers show, by the dialog control's member.
std::pair<std::string, ReadBaseDialog*> ShownBox(ReadDialogControl* dialogs) {
    if (!dialogs || !dialogs->nowDialog) return {"", nullptr};
    const std::pair<const char*, ReadBaseDialog*> boxes[] = {
        {"center", dialogs->centerDialog.get()},   {"intro", dialogs->introDialog.get()},
        {"left", dialogs->leftDialog.get()},       {"right", dialogs->rightDialog.get()},
        {"select", dialogs->selectDialog.get()},   {"input", dialogs->inputDialog.get()},
        {"message", dialogs->messageDialog.get()}, {"phone", dialogs->phoneDialog.get()},
    };
    for (const auto& [name, box] : boxes)
        if (box == dialogs->nowDialog) {
            const bool shown = box->dialogUI && box->dialogUI->Visible();
            return {shown ? name : "", box};
        }
    return {"other", dialogs->nowDialog};
}

AutomationReaderFacts ReaderFacts() {
    AutomationReaderFacts facts;
    if (!UIMgr::HasInst()) return facts;
    // The reading screen nearest the top of the stack.
    const auto& panels = UIMgr::Inst().GetAllUiPanel();
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        const std::string& name = it->first;
        if (!it->second) continue;
        if (name == "ReadView" || name == "ChatReadView") {
            auto* engine = it->second->Owner().GetComponent<ReadMainControl>();
            if (!engine) continue;
            facts.reading = true;
            facts.kind = name == "ReadView" ? "interactive" : "chat";
            facts.storyId = engine->NovelMgr ? engine->NovelMgr->GetId() : 0;
            if (engine->ChapterMgr) {
                facts.chapterIndex = engine->ChapterMgr->chapterIndex;
                facts.lineId = engine->ChapterMgr->chatId.value_or("");
            }
            const auto [box, dialog] = ShownBox(engine->dialogControl);
            facts.box = box;
            const bool choice = dialog && dialog->chat && dialog->chat->selectId != 0;
            facts.awaitsInput = !box.empty() && (box == "select" || box == "input" || choice);
            return facts;
        }
        if (name == "TxtReadView") {
            facts.reading = true;
            facts.kind = "text";
            facts.storyId = TxtNovelMgr::Inst().GetId();
            facts.chapterIndex = TxtNovelChapterMgr::Inst().chapterIndex;
            facts.lineId = std::to_string(facts.chapterIndex);
            return facts;
        }
    }
    return facts;
}

}  // namespace

void AutomationFacts::Fill() {
    AutomationSlots::readerFacts.Fill(ReaderFacts);
}
#else
void AutomationFacts::Fill() {}
#endif
