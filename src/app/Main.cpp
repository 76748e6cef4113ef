#include "app/Main.h"

#include <nlohmann/json.hpp>

#include "app/AppEvents.h"
#include "app/DoubleClickCloseApp.h"
#include "app/StartMgr.h"
#include "app/TimeLog.h"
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
#include "net/NetConfig.h"
#include "net/RequestMgr.h"
#include "platform/BaseInfo.h"
#include "platform/BridgeHooks.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"
#include "ui/ViewFactory.h"

#if __has_include("account/GameDataUploader.h")
#include "account/GameDataUploader.h"
#define QM_HAS_GameDataUploader 1
#endif
#if __has_include("devtools/AutomationHookMgr.h")
#include "devtools/AutomationHookMgr.h"
#define QM_HAS_AutomationHookMgr 1
#endif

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
#ifdef QM_HAS_GameDataUploader
    AddSceneObject<GameDataUploader>("GameDataUploader");
#endif
    AddSceneObject<DoubleClickCloseApp>("DoubleClickCloseApp");
#ifdef QM_HAS_AutomationHookMgr
    AddSceneObject<AutomationHookMgr>("AutomationHookMgr");
#endif
}

void Main::Awake() {
    engine::Loop::Inst().SetTargetFrameRate(FRAME_RATE);
    RequestMgr::SetMaxConnectionsPerServer(MAX_CONNECTIONS_PER_SERVER);
    // The engine stand-in's resource loader needs no set-up.
    Owner().DontDestroyOnLoad();
}

void Main::Start() {
    MigrateCocosDataIfNeeded();
    NetConfig::Init();
    BaseInfo::Init();
    InitBaseUI();
    StartMgr::Inst().Enter();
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
    LinkStoryLayer();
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

// The classes the UI toolkit and the view templates create by name. Each joins
// as soon as its layer provides it; a missing one leaves its item a plain
// component (or its template unopenable) until then.
#if __has_include("ui/LoadingProgressCom.h")
#include "ui/LoadingProgressCom.h"
#define QM_HAS_LoadingProgressCom 1
#endif
#if __has_include("ui/BigLoadingView.h")
#include "ui/BigLoadingView.h"
#define QM_HAS_BigLoadingView 1
#endif
#if __has_include("home/HomeView.h")
#include "home/HomeView.h"
#define QM_HAS_HomeView 1
#endif
#if __has_include("account/LoginView.h")
#include "account/LoginView.h"
#define QM_HAS_LoginView 1
#endif

// ---- Story layer: its view and the slots through which it reaches the catalogue ----
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "story/NovelLoadingView.h"
#include "story/StorySlots.h"

namespace {

void RegisterStoryViews() {
    ViewFactory::Register<NovelLoadingView>("NovelLoadingView");
}

}  // namespace

void Main::LinkStoryLayer() {
    StorySlots::getNovelDetail = [](int novelId, StorySlots::DetailSuccess success,
                                    StorySlots::DetailFailure failure) {
        HomeControl::GetNovelDetail(novelId, std::move(success), std::move(failure));
    };
    StorySlots::getCachedNovel = [](const std::string& novelId) { return HomeData::Inst().GetNovelById(novelId); };
    StorySlots::getRecommendNovel = [] { return HomeData::Inst().GetRecommendNovel(); };
    StorySlots::getHomeSectionNovels = [] {
        std::vector<NovelPtr> novels;
        for (const NovelList& section : HomeData::Inst().GetNovelListList()) {
            if (const std::vector<NovelPtr>* list = HomeData::Inst().GetCategoryNovelList(section.name))
                novels.insert(novels.end(), list->begin(), list->end());
        }
        return novels;
    };
    // FIXME: StorySlots::isVip and StorySlots::initNovelDetailsView are filled by the
    // membership manager and the details view once they exist.
}
// ---- end of the story layer ----

void Main::RegisterClasses() {
    CommonWinMgr::RegisterViewClasses();
    RegisterStoryViews();
#ifdef QM_HAS_BigLoadingView
    ViewFactory::Register<BigLoadingView>("BigLoadingView");
#endif
#ifdef QM_HAS_HomeView
    ViewFactory::Register<HomeView>("HomeView");
#endif
#ifdef QM_HAS_LoginView
    ViewFactory::Register<LoginView>("LoginView");
#endif

    // Package-item extensions, in the order the start-up registers them.
#ifdef QM_HAS_LoadingProgressCom
    gui::UIObjectFactory::SetPackageItemExtension<LoadingProgressCom>(
        "ui://Base/LoadingProgressWithMoveTxtCom");
#endif
    // FIXME: the home, check-in, achievement, currency, reader and membership
    // items join as their classes land: "ui://Home/CrushIceGiftIconCom",
    // "ui://CheckIn/ContinueCheckInItem", "ui://Home/AchievementMyViewItem",
    // "ui://Home/AchievementItem", "ui://Base/DiamondInfoToken",
    // "ui://Home/TicketInfoToken", "ui://Read/RoleStarEffectCom",
    // "ui://Home/ReadTimeTicketRewardCom", "ui://Home/VipHomeIconCom",
    // "ui://Home/MyVIewSubscribeItem", "ui://Read/ReadTimeTicketRewardBoxCom",
    // "ui://Read/OptionClickAnim", "ui://Read/ReadTimeLimitProgressCom",
    // "ui://Read/ReadTimeTicketInfoCom" (TicketInfoToken).
}
