#pragma once
// The pay banner ("payToast", text "content", transitions "showAnim" and
// "hideAnim"): up from a line with a payToast text until the first line
// without one. Main thread only.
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
    gui::Transition* showAnim = nullptr;
    gui::Transition* hideAnim = nullptr;
    bool isShow = false;

    virtual void Init();
    void OnDestroy() override;
    void OnNextChatStart(const ChapterChatPtr& chat);
};
