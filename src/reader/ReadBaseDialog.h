#pragma once
// The base of every dialog box of the interactive reader. A box is a plain
// object kept by ReadDialogControl for the life of the reading screen; its UI
// object is the item dialogName of the package "Read", made on first use
// under the screen's child dialogName + "Node", hidden until a chat shows.
//
// States: constructed; created (isInit, hidden); showing a chat (InitChat);
// exited (Exit); showing again; destroyed (Destory). isInit is never cleared.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/Routine.h"
#include "model/ChapterChat.h"

namespace gui {
class GComponent;
class GList;
class GObject;
class UIPanel;
}  // namespace gui

class ReadBaseDialog {
public:
    ReadBaseDialog() = default;
    explicit ReadBaseDialog(gui::UIPanel* panel) : panel(panel) {}
    virtual ~ReadBaseDialog() = default;
    ReadBaseDialog(const ReadBaseDialog&) = delete;
    ReadBaseDialog& operator=(const ReadBaseDialog&) = delete;

    std::string dialogName;
    gui::UIPanel* panel = nullptr;
    gui::GComponent* parent = nullptr;
    gui::GComponent* dialogUI = nullptr;
    ChapterChatPtr chat;
    bool isInit = false;

    // The opening animation.
    virtual void OnLoad() {}
    // Makes the UI object on first use; the base finishes at once.
    virtual engine::Routine Init();
    virtual void InitDialogeNode() {}
    virtual void AdapativeDialogeNode() {}
    // Shows the chat; the seconds the dialog control waits afterwards.
    virtual float InitChat(const ChapterChatPtr& chat);
    virtual void AddEvent() {}
    virtual void RemoveEvent() {}
    virtual void Exit() {}
    virtual void Destory();
    // Whether a tap may advance past the shown chat.
    virtual bool CanGoOn() { return false; }
    // Completes a running text animation; true when one was still running.
    virtual bool FinishShowContent() { return false; }
    // Phone box only: lets the current talker leave before the next line.
    virtual float ExitTalkingDialog(const ChapterChatPtr& chat) { return 0.3f; }

    void InitDialoge();
    const ChapterChatPtr& GetChatCfg() const { return chat; }

protected:
    // The box creation: the item named dialogName of "Read", added hidden
    // under the panel root's child dialogName + "Node"; then InitDialoge.
    engine::Routine CreateDialog();
    // The thread's and the call's box fades: in over 0.3 s; out over 0.15 s
    // after 0.15 s, then `done` with the box hidden and opaque again.
    void FadeInBox();
    // A named child's text or visibility; nothing when the box or the child is missing.
    static void SetChildText(gui::GComponent* com, const char* name, const std::string& text);
    static void ShowChild(gui::GComponent* com, const char* name, bool visible);
    // An option list takes taps only while it holds rows: empty, it would
    // swallow the taps on the reading area that walk on.
    static void TouchableWhileFilled(gui::GList* list);
    void FadeOutBox(std::function<void()> done);
    // Ends a running FadeOutBox at once (its `done`, the box hidden and opaque).
    void FinishFadeOut();
    bool fadingOut = false;
    std::function<void()> fadeOutDone;

    // Expires with the box, so a creation answered after the screen ended is dropped.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    bool creating = false;
};
