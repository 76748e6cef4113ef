/*
 * Shows or hides the pay banner as each new line starts. Init looks up the banner's parts and
 * subscribes to the line start event; OnNextChatStart then moves between shown and hidden, with
 * isShow holding the state. Without the banner itself the event is ignored.
 */
#include "reader/ReadPayToastControl.h"

#include <algorithm>
#include <cctype>

#include "engine/EventBus.h"
#include "gui/GComponent.h"
#include "gui/Transition.h"
#include "gui/UIPanel.h"
#include "model/ReadEvents.h"

void ReadPayToastControl::Init() {
    auto* panel = Owner().GetComponent<gui::UIPanel>();
    gui::GComponent* root = panel ? panel->ui() : nullptr;
    auto* toast = root ? root->GetChild<gui::GComponent>("payToast") : nullptr;
    toastCom = toast;
    if (toast) {
        toastTxt = toast->GetChild("content");
        diamondIcon = toast->GetChild("diamondIcon");
        ticketIcon = toast->GetChild("ticketIcon");
        showAnim = toast->GetTransition("showAnim");
        hideAnim = toast->GetTransition("hideAnim");
    }
    engine::EventBus::Inst().Register<ReadNextChatStartEvent>(
        this, [this](const ReadNextChatStartEvent& e) { OnNextChatStart(e.chat); });
}

void ReadPayToastControl::OnNextChatStart(const ChapterChatPtr& chat) {
    if (!chat || !toastCom) return;
    if (!chat->payToast.empty()) {
        if (toastTxt) toastTxt->SetText(chat->payToast);
        const bool ticket = SpeaksOfTickets(chat->payToast);
        if (ticketIcon) ticketIcon->SetVisible(ticket);
        if (diamondIcon) diamondIcon->SetVisible(!ticket);
        // A hide still running from the line before would otherwise play against the show.
        if (hideAnim) hideAnim->Stop(false, false);
        if (showAnim) showAnim->Play();
        toastCom->SetVisible(true);
        isShow = true;
        return;
    }
    // Further lines without a note stop here, so the hide plays once per showing.
    if (!isShow) return;
    isShow = false;
    if (showAnim) showAnim->Stop(true, false);
    if (hideAnim)
        hideAnim->Play([this] {
            // A new note may have arrived while the hide ran; isShow is then true again and the
            // banner has to stay.
            if (!isShow && toastCom) toastCom->SetVisible(false);
        });
    else
        toastCom->SetVisible(false);
}

bool ReadPayToastControl::SpeaksOfTickets(const std::string& note) {
    std::string lower = note;
    // tolower is undefined for negative values, which plain char can give for non-ASCII bytes,
    // hence the unsigned char. "Use 2 Tickets" becomes "use 2 tickets" and matches.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("ticket") != std::string::npos;
}

void ReadPayToastControl::OnDestroy() {
    engine::EventBus::Inst().UnregisterAll(this);
    if (showAnim) showAnim->Stop(false, false);
    if (hideAnim) hideAnim->Stop(false, false);
}
