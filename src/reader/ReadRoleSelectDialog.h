#pragma once
// The look picker (chat type 3): a looping carousel of full-figure previews,
// one per look of the line's choice, with a dot per look, arrows, a text
// panel ("Choice n/N\n" + the look's text) and one action button:
// - price "0" not yet unlocked by an ad: "videoBtn" plays a rewarded video;
//   its reward records the unlock and shows "confirmBtn";
// - price "0", empty, no number, or bought before: "confirmBtn" stores the look;
// - else "buyBtn" charges the (member) price, then stores the look.
// A stored look goes under "novel_<id>_role_<roleId>_<goodsType>", then
// ReadRoleSelectEvent is sent. CanGoOn is false but for a look line without
// looks, which shows nothing and goes on by a tap like a line without a box.
//
// Invariants:
// - After the first confirm the buttons take no taps until the next line
//   (the exit takes 0.3 s and a second tap would send the event again).
// - An ad reward arriving late records the unlock (it was watched) but
//   touches the view only while it still shows that look of that line;
//   after Destory nothing at all.
// - An exit's end never acts on the box once a later line entered it; the
//   box slides from and back to its rest place (restY) whatever cut a slide short.
// - Every tween, handler and preview dies with Destory.
// Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/ChapterChat.h"
#include "reader/ReadBaseDialog.h"
#include "reader/ReadLookPanel.h"
#include "story/RoleMgr.h"

namespace gui {
class GList;
class GObject;
}  // namespace gui
class RoleStarEffectCom;
class RoleSubComponent;

class ReadRoleSelectDialog : public ReadBaseDialog {
public:
    static constexpr float OPEN_SECONDS = 0.3f;
    static constexpr float SLIDE = 2000;
    static constexpr const char* PURCHASE_SC = "role";

    explicit ReadRoleSelectDialog(gui::UIPanel* panel);
    ~ReadRoleSelectDialog() override;

    gui::GList* roleList = nullptr;
    gui::GList* dotList = nullptr;
    gui::GObject* contentTxt = nullptr;
    gui::GObject* leftBtn = nullptr;
    gui::GObject* rightBtn = nullptr;
    gui::GObject* confirmBtn = nullptr;
    gui::GObject* buyBtn = nullptr;
    gui::GObject* videoBtn = nullptr;
    gui::GObject* downBtn = nullptr;
    gui::GObject* upBtn = nullptr;
    gui::GObject* contentNode = nullptr;
    RoleStarEffectCom* roleStarEffectCom = nullptr;
    float contentNodeY = 0;
    std::string roleId;
    int novelId = -1;
    std::optional<NovelRole> role;
    std::optional<std::vector<ChapterSelect>> scrOps;
    int pageNowIndex = -1;
    // A look was confirmed on this line: the buttons are inert.
    bool confirmed = false;

    engine::Routine Init() override;
    void InitDialogeNode() override;
    void AdapativeDialogeNode() override;
    float InitChat(const ChapterChatPtr& chat) override;
    void AddEvent() override;
    void RemoveEvent() override;
    void Exit() override;
    void Destory() override;
    bool CanGoOn() override;

    void OnPageChange(int page, bool insist);
    void OnClickConfirmBtn();
    void OnClickLeftBtn();
    void OnClickRightBtn();
    void OnScrollEnd();
    void OnClickDownBtn();
    void OnClickUpBtn();
    void OnVipDataChange();
    // The four picture names and the face of look `index` (body, cloth, hair, face).
    std::vector<std::string> PreviewNames(int index) const;
    // The preview drawn in a carousel cell, if any (tests).
    RoleSubComponent* PreviewOf(gui::GObject* cell) const;

private:
    void SetRoleListItem(int index, gui::GObject* cell);
    std::string GetRoleResName(const std::string& resKey, const std::string& defValue) const;
    lookpanel::Parts PanelParts() const;
    void StoreLook(const ChapterSelect& look);
    void DoEnterAnimation();
    void DoExitAnim();
    void Recycle();
    void ResetDialog();
    void FinishExit();
    void ShowNothing();

    float restY = 0;
    bool exiting = false;

    std::map<gui::GObject*, std::unique_ptr<RoleSubComponent>> previews;
    // Raised on every line and on Destory: a late ad reward for an older one leaves the view alone.
    int lineSerial = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
