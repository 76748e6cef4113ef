#pragma once
// The pay banner ("payToast", text "content", transitions "showAnim" and
// "hideAnim"): up from a line with a payToast text until the first line
// without one. A note that speaks of a ticket shows the ticket icon
// ("ticketIcon"), any other the diamond ("diamondIcon"). Main thread only.
#include <string>

#include "engine/GameObject.h"
#include "model/ChapterChat.h"

namespace gui {
class GObject;
class Transition;
}  // namespace gui

class ReadPayToastControl : public engine::Component {
public:
    gui::GObject* toastCom = nullptr;
    gui::GObject* toastTxt = nullptr;
    gui::GObject* diamondIcon = nullptr;
    gui::GObject* ticketIcon = nullptr;
    gui::Transition* showAnim = nullptr;
    gui::Transition* hideAnim = nullptr;
    bool isShow = false;

    virtual void Init();
    void OnDestroy() override;
    void OnNextChatStart(const ChapterChatPtr& chat);
    // The note names the ticket currency ("ticket", any letter case).
    static bool SpeaksOfTickets(const std::string& note);
};
