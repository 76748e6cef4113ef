#pragma once
// The cloakroom ("ReadClothRoomView"): the leading role large, a choice of
// "HAIR" or "CLOTH", then a looping carousel of that kind's offers for one
// chapter (a combo box picks the chapter) with one buy button:
// state "video" (price "0" not yet unlocked by an ad), "normal" (free or
// owned) or "diamond" (the member price). Taking an offer stores it under
// "novel_<id>_role_<leading>_<hair|cloth>" and returns to the choice.
//
// Invariants:
// - A kind with no offer reached is greyed; its tap only gives the locked toast.
// - The default chapter is the highest key not above the chapter index, else
//   the first key; an empty list turns nothing (no modulo of 0).
// - A late ad reward records the unlock (it was watched) but touches the
//   carousel only while it still shows that offer; after Destroy nothing.
// - A line that dresses the leading role (clothId) forbids cloth offers.
// - "downBtn" slides the panel away and fades the arrows, "upBtn" brings them
//   back; neither takes a tap while the panel moves.
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reader/ReadLookPanel.h"
#include "story/CloakRoomMgr.h"
#include "ui/BaseView.h"

namespace gui {
class GComboBox;
class GComponent;
class GList;
class GObject;
}  // namespace gui
class RoleStarEffectCom;
class RoleSubComponent;

enum class ReadCloakRoomType { Hair = 0, Cloth = 1 };

class ReadClothRoomRoleSelectCom {
public:
    static constexpr float TOAST_SECONDS = 1.5f;
    static constexpr const char* PURCHASE_SC = "clothroom";

    explicit ReadClothRoomRoleSelectCom(gui::GComponent* com);
    ~ReadClothRoomRoleSelectCom();

    gui::GComponent* com = nullptr;
    gui::GList* roleList = nullptr;
    gui::GObject* contentTxt = nullptr;
    gui::GObject* titleTxt = nullptr;
    gui::GObject* leftBtn = nullptr;
    gui::GObject* rightBtn = nullptr;
    gui::GComponent* confirmBtn = nullptr;
    gui::GObject* returnBtn = nullptr;
    gui::GObject* downBtn = nullptr;
    gui::GObject* upBtn = nullptr;
    gui::GObject* contentNode = nullptr;
    gui::GComboBox* chapterComboBox = nullptr;
    RoleStarEffectCom* roleStarEffectCom = nullptr;
    // The panel's shown y: "upBtn" brings it back there.
    float contentNodeY = 0;
    int pageNowIndex = -1;
    std::optional<CloakRoomMgr::OfferMap> allData;
    std::vector<CloakRoom> nowDataList;
    std::string nowChapter;
    std::function<void()> returnCb;
    bool canChangeSuit = true;
    std::string nowChatClothId;

    void SetView(ReadCloakRoomType type);
    void SetReturnCallback(std::function<void()> cb) { returnCb = std::move(cb); }
    void ChangeChapter(const std::string& chapter);
    void OnPageChange(int index, bool insist);
    void OnClickConfirmBtn();
    void OnScrollEnd();
    // The panel slides out of sight (to y 3000) and back; both buttons are locked while it moves.
    void OnClickDownBtn();
    void OnClickUpBtn();
    void Destroy();
    // The button's state page: "video", "normal" or "diamond".
    std::string State() const;
    // The preview names of offer `index`: body, cloth, hair, face.
    std::vector<std::string> PreviewNames(int index) const;
    // The chapter the carousel opens on: the highest key not above `chapterIndex`, else the first key.
    static std::string DefaultChapter(const CloakRoomMgr::OfferMap& offers, int chapterIndex);

private:
    void SetRoleListItem(int index, gui::GObject* row);
    std::string GetRoleResName(const std::string& resKey, const std::string& defValue) const;
    lookpanel::Parts PanelParts() const;
    void Clear();
    void Take(const CloakRoom& offer, int paid);

    std::map<gui::GObject*, std::unique_ptr<RoleSubComponent>> roleIconMap;
    int serial = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

class ReadClothRoomView : public BaseView {
public:
    static constexpr const char* VIEW_NAME = "ReadClothRoomView";
    ReadClothRoomView();
    ~ReadClothRoomView() override;

    gui::GObject* chooseNode = nullptr;
    gui::GObject* hairBtn = nullptr;
    gui::GObject* clothBtn = nullptr;
    gui::GObject* returnBtn = nullptr;
    gui::GComponent* roleSelectComNode = nullptr;
    gui::GComponent* roleComNode = nullptr;
    std::unique_ptr<RoleSubComponent> role;
    std::unique_ptr<ReadClothRoomRoleSelectCom> roleSelectCom;

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void OnViewDestroyed() override;
    void InitView();
    void UpdateRole();
    void OnClickKind(ReadCloakRoomType type);

private:
    void ShowCarousel(bool shown);
};
