#include "app/Main.h"

#include <nlohmann/json.hpp>

#include "account/GameDataUploader.h"
#include "account/LoginView.h"
#include "app/DoubleClickCloseApp.h"
#include "app/ModuleInit.h"
#include "app/StartMgr.h"
#include "devtools/AutomationHookMgr.h"
#include "devtools/GmView.h"
#include "devtools/LogViewerView.h"
#include "economy/AchievementItemCom.h"
#include "economy/AchievementMyViewItemCom.h"
#include "economy/AchievementRewardView.h"
#include "economy/AchievementView.h"
#include "economy/CoinNotEnoughTipView.h"
#include "economy/ContinueCheckInItem.h"
#include "economy/ContinueCheckInRewardGetView.h"
#include "economy/DailyCheckInView.h"
#include "economy/DiamondInfoToken.h"
#include "economy/DiamondRewardGetView.h"
#include "economy/NovelDayPassMgr.h"
#include "economy/NovelDayPassView.h"
#include "economy/PurchaseCrushIceGiftView.h"
#include "economy/PurchaseSuccessView.h"
#include "economy/PurchaseView.h"
#include "economy/ReadTicketControl.h"
#include "economy/ReadTimeTicketRewardBoxCom.h"
#include "economy/ReadTimeTicketRewardCom.h"
#include "economy/RewardGetBaseView.h"
#include "economy/TicketChapterConsumeView.h"
#include "economy/TicketInfoToken.h"
#include "economy/TicketRewardGetView.h"
#include "economy/TopResFlyAnimMgr.h"
#include "economy/TopResFlyAnimView.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "engine/Loop.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "gui/FontManager.h"
#include "gui/GRoot.h"
#include "gui/UIConfig.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPackage.h"
#include "home/BaseTokenBar.h"
#include "home/CategoryView.h"
#include "home/ClearCacheView.h"
#include "home/CrushIceGiftIconCom.h"
#include "home/HomeDrawerView.h"
#include "home/HomeView.h"
#include "home/NovelDetailsView.h"
#include "home/NovelMoreView.h"
#include "home/NovelView.h"
#include "home/StoryView.h"
#include "model/AppEvents.h"
#include "net/NetConfig.h"
#include "net/RequestMgr.h"
#include "platform/BaseInfo.h"
#include "platform/BridgeHooks.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsService.h"
#include "platform/TimeLog.h"
#include "reader/ReadAutoClickControl.h"
#include "reader/ReadClothRoomView.h"
#include "reader/ReadDialogControl.h"
#include "reader/ReadGmControl.h"
#include "reader/ReadMainControl.h"
#include "reader/ReadMaskControl.h"
#include "reader/ReadOptionClickAnim.h"
#include "reader/ReadOverView.h"
#include "reader/ReadPayToastControl.h"
#include "reader/ReadQuitAlertView.h"
#include "reader/ReadStageControls.h"
#include "reader/ReadTicketRewardControl.h"
#include "reader/ReadTimeLimitProgressCom.h"
#include "reader/ReadTipControl.h"
#include "reader/ReadTopUIControl.h"
#include "reader/ReadVibrateControl.h"
#include "reader/RoleStarEffectCom.h"
#include "reader/chat/ChatReadControls.h"
#include "reader/text/TxtChapterViews.h"
#include "reader/text/TxtReadControls.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "story/NovelLoadingView.h"
#include "ui/BigLoadingView.h"
#include "ui/CommonWinMgr.h"
#include "ui/LoadingProgressCom.h"
#include "ui/UIMgr.h"
#include "ui/ViewFactory.h"

// My page, avatar choice, settings and the membership screens.
#include "home/AvatarView.h"
#include "home/MyView.h"
#include "home/MyViewSubscribeItemCom.h"
#include "home/SettingView.h"
#include "home/SubscribeView.h"
#include "home/VipHomeIconCom.h"

namespace {
template <class T>
T* AddSceneObject(const char* name) {
    engine::GameObject* object = engine::Scene::Create(name);
    object->DontDestroyOnLoad();
    return object->AddComponent<T>();
}
}  // namespace

void Main::BuildStartScene() {
    AddSceneObject<Main>("Main");
    AddSceneObject<StartMgr>("StartMgr");
    AddSceneObject<UIMgr>("UIMgr")->m_uiParent = &gui::GRoot::Inst();
    AddSceneObject<SDKMgr>("SDKMgr");
    AddSceneObject<GameDataUploader>("GameDataUploader");
    AddSceneObject<DoubleClickCloseApp>("DoubleClickCloseApp");
    // Adds the UI-automation driver in a debug build, then removes itself.
    AddSceneObject<AutomationHookMgr>("AutomationHookMgr");
}

void Main::Awake() {
    ModuleInit::Connect();
    engine::Loop::Inst().SetTargetFrameRate(FRAME_RATE);
    RequestMgr::SetMaxConnectionsPerServer(MAX_CONNECTIONS_PER_SERVER);
    Owner().DontDestroyOnLoad();
}

void Main::Start() {
    MigrateCocosDataIfNeeded();
    NetConfig::Init();
    BaseInfo::Init();
    InitBaseUI();
    TellOfDamagedStore();
    StartMgr::Inst().Enter();
}

void Main::TellOfDamagedStore() {
    if (engine::Preferences::Inst().MovedAside().empty()) return;
    CommonWinMgr::Inst().OpenTextToast(DAMAGED_STORE_TEXT, 4.0f);
}

void Main::MigrateCocosDataIfNeeded() {
    if (!Util::IsNative()) {
        engine::LogInfo("[数据迁移] 无须进行数据迁移（非Native平台）");
        return;
    }
    if (LocalStorage::GetBool(LocalStorageKeys::DATA_MIGRATION_COMPLETED, false)) {
        engine::LogInfo("[数据迁移] 无须进行数据迁移（已迁移完成）");
        return;
    }
    ImportCocosData(SDKMgr::Inst().GetCocosPlatformData());
}

void Main::ImportCocosData(const std::string& json) {
    auto failed = [](const std::string& why) { engine::LogInfo("[数据迁移] 数据迁移失败: '" + why + "'"); };
    nlohmann::ordered_json data = nlohmann::ordered_json::parse(json, nullptr, false);
    if (data.is_discarded() || !data.is_object()) {
        failed("the old data is no JSON object");
    } else {
        for (const auto& [key, value] : data.items()) {
            const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
            engine::LogInfo("[数据迁移] 开始迁移" + key + " > " + text);
            if (!engine::Preferences::Inst().SetString(key, text)) {
                failed("could not store " + key);
                break;
            }
        }
    }
    // Tried once per installation, successful or not.
    LocalStorage::SetBool(LocalStorageKeys::DATA_MIGRATION_COMPLETED, true);
}

void Main::InitBaseUI() {
    gui::UIConfig& config = gui::UIConfig::Inst();
    config.multiTouch = false;
    gui::FontManager::Inst().RegisterDefaultFromSettings();
    config.defaultFont = engine::Settings::Inst().GetString("font.default", "Mulish-Medium");
    gui::UIPackage::AddPackage("UI/Base");
    config.globalModalWaiting = "ui://Base/ModalWaitCom";
    Util::SetScreenSize(static_cast<int>(gui::GRoot::Inst().Width()),
                        static_cast<int>(gui::GRoot::Inst().Height()));
    RegisterClasses();
}

void Main::OnApplicationPause(bool paused) {
    if (paused) {
        engine::LogInfo("_onGameHide");
        BridgeHooks::PauseAudio();
        engine::EventBus::Inst().Send(OnAppPauseEvent{});
        TimeLog::PauseApp();
    } else {
        engine::LogInfo("_onGameShow");
        BridgeHooks::ResumeAudio();
        engine::EventBus::Inst().Send(OnAppResumeEvent{});
        TimeLog::ResumeApp();
        SensorsService::ProfileSet();
    }
}

// The classes the UI toolkit and the view templates create by name. A view
// that is not built yet is not listed, so its template cannot be opened until it is.
void Main::RegisterClasses() {
    CommonWinMgr::RegisterViewClasses();
    ViewFactory::Register<NovelLoadingView>("NovelLoadingView");
    ViewFactory::Register<BigLoadingView>("BigLoadingView");
    ViewFactory::Register<LoginView>("LoginView");
    // The home window, its Stories tab, balance bar and the story details.
    ViewFactory::Register<HomeView>("HomeView");
    ViewFactory::Register<StoryView>("StoryView");
    ViewFactory::Register<BaseTokenBar>("BaseTokenBar");
    ViewFactory::Register<NovelDetailsView>("NovelDetailsView");
    // The drawer, the Category and Novels tabs, the clear-cache screen and the "more" list.
    ViewFactory::Register<HomeDrawerView>("HomeDrawerView");
    ViewFactory::Register<CategoryView>("CategoryView");
    ViewFactory::Register<NovelView>("NovelView");
    ViewFactory::Register<ClearCacheView>("ClearCacheView");
    ViewFactory::Register<NovelMoreView>("NovelMoreView");
    // The interactive reading screen's engine and controllers ("ReadView").
    ViewFactory::Register<ReadMainControl>("ReadMainControl");
    ViewFactory::Register<ReadBgControl>("ReadBgControl");
    ViewFactory::Register<ReadDialogControl>("ReadDialogControl");
    ViewFactory::Register<ReadRoleControl>("ReadRoleControl");
    // The chapter-end ticket check is the economy's component.
    ViewFactory::Register<ReadTicketControl>("ReadTicketControl");
    ViewFactory::Register<ReadMaskControl>("ReadMaskControl");
    ViewFactory::Register<ReadTipControl>("ReadTipControl");
    ViewFactory::Register<ReadGmControl>("ReadGmControl");
    ViewFactory::Register<ReadClothRoomControl>("ReadClothRoomControl");
    ViewFactory::Register<ReadTopUIControl>("ReadTopUIControl");
    ViewFactory::Register<ReadAutoClickControl>("ReadAutoClickControl");
    ViewFactory::Register<ReadPayToastControl>("ReadPayToastControl");
    ViewFactory::Register<ReadTicketRewardControl>("ReadTicketRewardControl");
    ViewFactory::Register<ReadCameraControl>("ReadCameraControl");
    ViewFactory::Register<ReadVibrateControl>("ReadVibrateControl");
    ViewFactory::Register<ReadEffectControl>("ReadEffectControl");
    // The chat reading screen's controllers ("ChatReadView").
    ViewFactory::Register<ChatReadControl>("ChatReadControl");
    ViewFactory::Register<ChatReadDialogControl>("ChatReadDialogControl");
    ViewFactory::Register<ChatReadGmControl>("ChatReadGmControl");
    // The text reading screen's controllers ("TxtReadView") and its chooser.
    ViewFactory::Register<TxtReadMainControl>("TxtReadMainControl");
    ViewFactory::Register<TxtListControl>("TxtListControl");
    ViewFactory::Register<TxtInfoControl>("TxtInfoControl");
    ViewFactory::Register<TxtChapterView>("TxtChapterView");
    ViewFactory::Register<TxtChapterUnlockView>("TxtChapterUnlockView");
    // The economy's dialogs and the currency fly overlay.
    ViewFactory::Register<TicketChapterConsumeView>(TicketChapterConsumeView::VIEW_NAME);
    ViewFactory::Register<TicketRewardGetView>(TicketRewardGetView::VIEW_NAME);
    ViewFactory::Register<RewardGetBaseView>(RewardGetBaseView::VIEW_NAME);
    ViewFactory::Register<DiamondRewardGetView>(DiamondRewardGetView::VIEW_NAME);
    ViewFactory::Register<NovelDayPassView>(NovelDayPassMgr::VIEW_NAME);
    ViewFactory::Register<TopResFlyAnimView>(TopResFlyAnimMgr::VIEW_NAME);
    // The developer tools.
    ViewFactory::Register<GmView>("GmView");
    ViewFactory::Register<LogViewerView>(LogViewerView::VIEW_NAME);
    // My page (a component of the home window), avatar choice, settings, membership.
    ViewFactory::Register<MyView>("MyView");
    ViewFactory::Register<AvatarView>("AvatarView");
    ViewFactory::Register<SettingView>("SettingView");
    ViewFactory::Register<SubscribeView>("SubscribeView");
    // The store, its success dialog, the not-enough-currency offer and the first-purchase gift.
    ViewFactory::Register<PurchaseView>(PurchaseView::VIEW_NAME);
    ViewFactory::Register<PurchaseSuccessView>(PurchaseSuccessView::VIEW_NAME);
    ViewFactory::Register<CoinNotEnoughTipView>(CoinNotEnoughTipView::VIEW_NAME);
    ViewFactory::Register<PurchaseCrushIceGiftView>(PurchaseCrushIceGiftView::VIEW_NAME);
    // The readers' end page and the interactive reader's settings popup.
    ViewFactory::Register<ReadOverView>(ReadOverView::VIEW_NAME);
    ViewFactory::Register<ReadQuitAlertView>(ReadQuitAlertView::VIEW_NAME);
    // The daily check-in and the achievements.
    ViewFactory::Register<DailyCheckInView>(DailyCheckInView::VIEW_NAME);
    ViewFactory::Register<ContinueCheckInRewardGetView>(ContinueCheckInRewardGetView::VIEW_NAME);
    ViewFactory::Register<AchievementView>(AchievementView::VIEW_NAME);
    ViewFactory::Register<AchievementRewardView>(AchievementRewardView::VIEW_NAME);
    // The interactive reader's cloakroom.
    ViewFactory::Register<ReadClothRoomView>(ReadClothRoomView::VIEW_NAME);

    // Package-item extensions, in the order the start-up registers them.
    gui::UIObjectFactory::SetPackageItemExtension<LoadingProgressCom>(
        "ui://Base/LoadingProgressWithMoveTxtCom");
    // The check-in's milestones and the achievement cells and strip.
    gui::UIObjectFactory::SetPackageItemExtension<ContinueCheckInItem>(ContinueCheckInItem::URL);
    gui::UIObjectFactory::SetPackageItemExtension<AchievementMyViewItemCom>(AchievementMyViewItemCom::URL);
    gui::UIObjectFactory::SetPackageItemExtension<AchievementItemCom>(AchievementItemCom::URL);
    // The membership buttons of the home window and of My page.
    gui::UIObjectFactory::SetPackageItemExtension<VipHomeIconCom>(VipHomeIconCom::ITEM_URL);
    gui::UIObjectFactory::SetPackageItemExtension<MyViewSubscribeItemCom>(MyViewSubscribeItemCom::ITEM_URL);
    // The twinkling stars of the look picker and the cloakroom.
    gui::UIObjectFactory::SetPackageItemExtension<RoleStarEffectCom>(RoleStarEffectCom::URL);
    // The gift icon, the balance widgets and the free-ticket widgets.
    gui::UIObjectFactory::SetPackageItemExtension<CrushIceGiftIconCom>(CrushIceGiftIconCom::URL);
    gui::UIObjectFactory::SetPackageItemExtension<DiamondInfoToken>(DiamondInfoToken::URL);
    gui::UIObjectFactory::SetPackageItemExtension<TicketInfoToken>(TicketInfoToken::URL);
    gui::UIObjectFactory::SetPackageItemExtension<ReadTimeTicketRewardCom>(ReadTimeTicketRewardCom::URL);
    gui::UIObjectFactory::SetPackageItemExtension<ReadTimeTicketRewardBoxCom>(
        ReadTimeTicketRewardBoxCom::URL);
    gui::UIObjectFactory::SetPackageItemExtension<TicketInfoToken>(TicketInfoToken::READ_URL);
    // The choice boxes' click flash and time-limit bar.
    gui::UIObjectFactory::SetPackageItemExtension<ReadOptionClickAnim>(ReadOptionClickAnim::URL);
    gui::UIObjectFactory::SetPackageItemExtension<ReadTimeLimitProgressCom>(ReadTimeLimitProgressCom::URL);
}
