/*
 * Runs a panel with two faces, a password prompt and a set of command buttons, and shows one of
 * them according to GmGate. Init looks up the controls by name and AddEvent then attaches the
 * handlers to those pointers, so Init has to come first. Commands act through the shared managers
 * and local storage. Choices of service or channel are stored at once and followed by a delayed
 * quit, while clearing data ends in a request to re-enter the app.
 */
#include "devtools/GmView.h"

#include <cctype>
#include <ctime>

#include "account/GameDataControl.h"
#include "account/GameDataMgr.h"
#include "account/Player.h"
#include "devtools/GmGate.h"
#include "economy/CheckInMgr.h"
#include "economy/PurchaseProductData.h"
#include "economy/ReadTimeTicketRewardMgr.h"
#include "economy/VipMgr.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Preferences.h"
#include "gui/GButton.h"
#include "gui/GTextField.h"
#include "gui/GTextInput.h"
#include "model/AppEvents.h"
#include "model/GameData.h"
#include "platform/AdData.h"
#include "platform/SDKMgr.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "ui/CommonWinMgr.h"
#include "ui/LoadingWaitView.h"
#include "ui/UIMgr.h"

namespace {

// SetUrlTag stores these numbers and RefreshUrlTip reads them back, so renumbering them would
// change the meaning of a choice already saved on a device.
constexpr int TAG_PRODUCTION = 0;
constexpr int TAG_TEST = 1;
constexpr int TAG_DEVELOPMENT = 2;

const std::string& URL_TAG_KEY = LocalStorageKeys::GM_CONNECT_URL_TAG;

// "facebookAdsBtn" and "Facebook Ads" both fold to "facebookads".
std::string Folded(std::string text) {
    // The suffix is cut before lowercasing because this match is case-sensitive. Afterwards only
    // spaces are dropped, so "snapchat_intBtn" becomes "snapchat_int" with its underscore kept.
    if (text.size() > 3 && text.compare(text.size() - 3, 3, "Btn") == 0) text.resize(text.size() - 3);
    std::string out;
    for (char c : text)
        if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Uses the device's local day, zero-padded and without separators, so March 5 ends in "0305".
// ResetCrushIceGift appends the result to a storage key, which means the format must match the one
// used when that key is written.
std::string TodayStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d", &local);
    return buf;
}

}  // namespace

// Each name serves twice in AddEvent: exactly as written to find the child button, and folded to
// find the matching ad source.
const std::vector<std::string>& GmView::ChannelButtonNames() {
    static const std::vector<std::string> names = {"snapchat_intBtn", "googleadwords_intBtn",
                                                   "facebookAdsBtn",  "appleSearchAdsBtn",
                                                   "organicBtn",      "bytedanceglobal_intBtn"};
    return names;
}

void GmView::Init() {
    BaseView::Init();
    passwordContent = Child<gui::GObject>("passwordContent");
    mainContent = Child<gui::GObject>("mainContent");
    passwordTxt = Child<gui::GTextInput>("passwordTxt");
    confirmBtn = Child<gui::GButton>("confirmBtn");
    urlTipTxt = Child<gui::GTextField>("urlTipTxt");
    pushTokenTxt = Child<gui::GTextField>("pushTokenTxt");
    addDiamond = Child<gui::GButton>("addDiamond");
    addTicket = Child<gui::GButton>("addTicket");
    clearDiamond = Child<gui::GButton>("clearDiamond");
    clearTicket = Child<gui::GButton>("clearTicket");
    clearDataBtn = Child<gui::GButton>("clearDataBtn");
    clearCrushIceBtn = Child<gui::GButton>("clearCrushIceBtn");
    returnBtn = Child<gui::GButton>("returnBtn");
    reEnterBtn = Child<gui::GButton>("reEnterBtn");
    forceUseOfflineUrlBtn = Child<gui::GButton>("forceUseOfflineUrlBtn");
    forceUseOnlineUrlBtn = Child<gui::GButton>("forceUseOnlineUrlBtn");
    forceUseDevUrlBtn = Child<gui::GButton>("forceUseDevUrlBtn");
    clearForceUseUrlBtn = Child<gui::GButton>("clearForceUseUrlBtn");
    addServerTimeDayBtn = Child<gui::GButton>("addServerTimeDayBtn");
    decreaseServerTimeDayBtn = Child<gui::GButton>("decreaseServerTimeDayBtn");
    clearServerTimeDayBtn = Child<gui::GButton>("clearServerTimeDayBtn");
    addTicketOnlineTimeBtn = Child<gui::GButton>("addTicketOnlineTimeBtn");
    resetTicketRewardBtn = Child<gui::GButton>("resetTicketRewardBtn");
    clearLocalVipBtn = Child<gui::GButton>("clearLocalVipBtn");

    // A password accepted earlier in this run still counts, so reopening the panel goes straight
    // to the commands.
    ShowCommands(GmGate::CommandsAllowed());
    if (clearLocalVipBtn) clearLocalVipBtn->SetVisible(!Util::IsNative());
    if (passwordTxt) passwordTxt->SetPassword(true);
    if (pushTokenTxt) pushTokenTxt->SetText("Push Token: " + SDKMgr::Inst().GetPushToken());
    RefreshUrlTip();
    RefreshServerDayTitles();
}

void GmView::AddEvent() {
    BaseView::AddEvent();
    Bind(confirmBtn, [this] { OnConfirmClick(); });
    Bind(addDiamond, [this] {
        Player::Inst().AddDiamond(100, false);
        Answer("AddDiamond 100 Success");
    });
    Bind(addTicket, [this] {
        Player::Inst().AddTicket(100, false);
        Answer("AddTicket 100 Success");
    });
    Bind(clearDiamond, [this] {
        // The whole current balance is passed as the amount to take away: with 250 diamonds, 250
        // are removed.
        Player::Inst().DecreaseDiamond(Player::Inst().DiamondCnt());
        Answer("ClearDiamond Success");
    });
    Bind(clearTicket, [this] {
        Player::Inst().DecreaseTicket(Player::Inst().TicketCnt());
        Answer("ClearTicket Success");
    });
    Bind(clearDataBtn, [this] { ClearLocalData(); });
    Bind(clearCrushIceBtn, [this] { ResetCrushIceGift(); });
    Bind(returnBtn, [this] { UIMgr::Inst().CloseView(this); });
    Bind(reEnterBtn, [] { engine::EventBus::Inst().Send(RequestReEnterEvent{}); });
    Bind(forceUseOfflineUrlBtn, [this] { SetUrlTag(TAG_TEST); });
    Bind(forceUseOnlineUrlBtn, [this] { SetUrlTag(TAG_PRODUCTION); });
    Bind(forceUseDevUrlBtn, [this] { SetUrlTag(TAG_DEVELOPMENT); });
    Bind(clearForceUseUrlBtn, [this] { ClearUrlTag(); });
    // A button whose folded name matches no ad source keeps its authored title, and OnChannelClick
    // then stores that title instead.
    for (const std::string& name : ChannelButtonNames()) {
        auto* button = Child<gui::GButton>(name);
        // Titled with the ad table's own channel names, which is what gets stored.
        for (const std::string& source : AdData::Sources())
            if (button && Folded(source) == Folded(name)) button->SetTitle(source);
        // The pointer is captured by value because it is a new local on each pass. Bind skips a
        // null button, so OnChannelClick can use its argument unchecked.
        Bind(button, [this, button] { OnChannelClick(button); });
    }
    // The day count is part of two button titles, so each of the three day commands has to refresh
    // them after changing the offset.
    Bind(addServerTimeDayBtn, [this] {
        CheckInMgr::Inst().AddServerTimeOffset_GM();
        RefreshServerDayTitles();
    });
    Bind(decreaseServerTimeDayBtn, [this] {
        CheckInMgr::Inst().DecreaseServerTimeOffset_GM();
        RefreshServerDayTitles();
    });
    Bind(clearServerTimeDayBtn, [this] {
        CheckInMgr::Inst().ClearServerTimeOffset_GM();
        RefreshServerDayTitles();
    });
    Bind(addTicketOnlineTimeBtn, [] { ReadTimeTicketRewardMgr::Inst().AddOnlineTime(); });
    Bind(resetTicketRewardBtn, [] { ReadTimeTicketRewardMgr::Inst().Reset(); });
    Bind(clearLocalVipBtn, [this] { ClearLocalVip(); });
}

// A null button is skipped, so a layout lacking one control loses only that command and the rest
// still work.
void GmView::Bind(gui::GButton* button, std::function<void()> fn) {
    if (button) button->onClick.Add(std::move(fn), this);
}

// The two contents are always set to opposite states, so the prompt disappears in the same step
// that reveals the commands.
void GmView::ShowCommands(bool shown) {
    if (mainContent) mainContent->SetVisible(shown);
    if (passwordContent) passwordContent->SetVisible(!shown);
}

void GmView::OnConfirmClick() {
    if (!passwordTxt) return;
    // A copy is taken before the field is emptied, since the comparison below still needs the
    // text.
    const std::string typed = passwordTxt->Text();
    // Cleared after every try so the typed text does not linger on screen.
    passwordTxt->SetText("");
    // A wrong entry ends here without a message and the prompt stays up for another try.
    if (!GmGate::PasswordMatches(typed)) return;
    // Recorded in GmGate and not in the view, so the unlock outlives this panel and also reaches
    // other callers of CommandsAllowed.
    GmGate::MarkPasswordGiven();
    ShowCommands(true);
}

void GmView::RefreshUrlTip() {
    if (!urlTipTxt) return;
    auto& prefs = engine::Preferences::Inst();
    // A missing key means that no service is forced and gives an empty tip. It is tested
    // separately because the fallback of -1 below matches no tag and would leave the authored text
    // in place.
    if (!prefs.HasKey(URL_TAG_KEY)) {
        urlTipTxt->SetText("");
        return;
    }
    switch (LocalStorage::GetInt(URL_TAG_KEY, -1)) {
        case TAG_PRODUCTION:
            urlTipTxt->SetText("Online");
            break;
        case TAG_TEST:
            urlTipTxt->SetText("Offline");
            break;
        case TAG_DEVELOPMENT:
            urlTipTxt->SetText("Dev");
            break;
        default:
            break;  // the authored text stays
    }
}

// The leading sign names the button's direction, not the sign of the offset: an offset of 2 gives
// "+ServerTimeDay: 2" and "-ServerTimeDay: 2".
void GmView::RefreshServerDayTitles() {
    const std::string days = std::to_string(CheckInMgr::Inst().ServerTimeOffsetDays());
    if (addServerTimeDayBtn) addServerTimeDayBtn->SetTitle("+ServerTimeDay: " + days);
    if (decreaseServerTimeDayBtn) decreaseServerTimeDayBtn->SetTitle("-ServerTimeDay: " + days);
}

void GmView::Answer(const std::string& text) {
    SDKMgr::Inst().ShowToast(text);
    engine::LogInfo(text);
}

void GmView::SetUrlTag(int tag) {
    // Saved before the countdown starts, so closing the panel during the wait stops the quit but
    // leaves the new choice stored for the next start.
    LocalStorage::SetInt(URL_TAG_KEY, tag);
    QuitLater("change url wait 2s close app");
}

void GmView::ClearUrlTag() {
    // The key is deleted, not set to a default, because RefreshUrlTip tells "nothing forced" by
    // its absence.
    engine::Preferences::Inst().DeleteKey(URL_TAG_KEY);
    QuitLater("change url wait 2s close app");
}

void GmView::OnChannelClick(gui::GButton* button) {
    // The visible title is the stored value, so changing a title in AddEvent also changes the
    // channel that gets saved.
    const std::string channel = button->Title();
    LocalStorage::SetString(LocalStorageKeys::TEST_REFERRER, channel);
    engine::LogInfo("test channel: " + channel);
    QuitLater("change channel wait 2s close app");
}

// Shared ending for the choices that call for a new start. QuitPending reports true from here
// until CloseApp runs and clears the flag.
void GmView::QuitLater(const std::string& text) {
    Answer(text);
    quitPending = true;
    // A view timer: closing the panel removes it, which cancels the quit.
    CallLater(QUIT_DELAY_SECONDS, gui::TimerCallback(this, "CloseApp", [this] { CloseApp(); }));
}

void GmView::CloseApp() {
    quitPending = false;
    engine::LogInfo("debug panel: quitting for the next start");
    engine::Loop::Inst().Quit(0);
}

void GmView::ClearLocalData() {
    // Read before the reset and written back after it, so the last login channel survives whatever
    // InitUserData does to that key. If none was stored, -1 is written.
    const int32_t lastChannel = LocalStorage::GetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL, -1);
    GameDataMgr::InitUserData();
    LocalStorage::SetInt(LocalStorageKeys::LAST_LOGIN_CHANNEL, lastChannel);
    // Without a token the upload is skipped and re-entry is requested at once. With one, re-entry
    // waits until the upload of the reset data has succeeded.
    if (GameData::Inst().token.empty()) {
        engine::EventBus::Inst().Send(RequestReEnterEvent{});
        return;
    }
    // The wait view is opened without a timeout, so the failure callback has to close it before
    // showing its toast. A failed upload does not bring the local data back, as the reset has
    // already happened.
    CommonWinMgr::Inst().OpenLoadingWait("clearing...", true, LoadingWaitView::NO_TIMEOUT, 0.7f);
    GameDataControl::UploadAllUserData(
        [](const UploadData&) { engine::EventBus::Inst().Send(RequestReEnterEvent{}); },
        [](const std::string&) {
            CommonWinMgr::Inst().CloseLoadingWait();
            CommonWinMgr::Inst().OpenTextToast("clear failed", 1.5f);
        },
        true);
}

void GmView::ResetCrushIceGift() {
    LocalStorage::SetBool(LocalStorageKeys::PURCHASE_IS_BUY_CRUSH_ICE, false);
    // Only the flag for the current local day is reset; keys stamped with other days are left
    // alone.
    LocalStorage::SetBool("purchase_crush_ice_gift_box_show_" + TodayStamp(), false);
    LocalStorage::SetBool(LocalStorageKeys::PURCHASE_IS_OPEN_CRUSH_ICE, false);
    LocalStorage::SetLongInt(LocalStorageKeys::PURCHASE_CRUSH_ICE_GIFT_END_TIME, -1);
    const auto& catalogue = PurchaseProductData::Get();
    // The gift's state also lives in the buy records of these three products, so clearing the
    // storage flags alone would leave them behind. A product that is null in the catalogue is
    // skipped.
    for (const auto& product : {catalogue.Crush_Ice, catalogue.Package_499, catalogue.Package_999})
        if (product) product->ClearBuyRecord();
    // Toast only: the text has no log line for this one.
    SDKMgr::Inst().ShowToast("Please ReEnter App");
}

void GmView::ClearLocalVip() {
    LocalStorage::Remove(LocalStorageKeys::LOCAL_VIP_TEST_TAG);
    LocalStorage::Remove(LocalStorageKeys::ALREADY_BE_VIP_MEMBER);
    // Queried last, once both stored markers are gone, so the membership check cannot pick up
    // their old values.
    VipMgr::Inst().ImmediatelyQuery();
}
