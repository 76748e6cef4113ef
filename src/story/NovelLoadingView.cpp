/*
 * Shows the loading screen of one story and carries the story through to its reader. SetInfo
 * starts the coroutine LoadNovel, which refreshes the details of an interactive story, has the
 * manager of the story's kind install the package and, after a short pause, passes the directory
 * to EnterRead. Loader callbacks report into a RunState that the coroutine polls. Leaving, by the
 * back button or by destruction, marks the shared Life token and stops the coroutine; install and
 * retry callbacks that still arrive check the token before they use the view.
 */
#include "story/NovelLoadingView.h"

#include <algorithm>
#include <atomic>

#include "account/Player.h"
#include "engine/Log.h"
#include "engine/Worker.h"
#include "gui/GButton.h"
#include "gui/GLoader.h"
#include "gui/GRoot.h"
#include "gui/GTween.h"
#include "gui/NTexture.h"
#include "platform/SensorsAttrs.h"
#include "platform/SensorsService.h"
#include "platform/TimeLog.h"
#include "story/ChatNovelMgr.h"
#include "story/NovelMgr.h"
#include "story/NovelZipLoader.h"
#include "story/StorySlots.h"
#include "story/TxtNovelMgr.h"
#include "ui/CommonLoadUtil.h"
#include "ui/CommonWinMgr.h"
#include "ui/LoadingProgressCom.h"
#include "ui/UIMgr.h"

namespace {

// Pending is what both waits of LoadNovel poll for; the other two values end the wait.
enum class Step { Pending, Failed, Succeeded };

// One loading run: what its callbacks report, kept apart from the view so a
// callback that comes after the view is gone has somewhere harmless to write.
struct RunState {
    // Serves two steps in turn: first the story details, then the install.
    Step result = Step::Pending;
    // Stays null for text and chat stories, which are loaded as they were passed in.
    NovelPtr refreshed;
    std::string dir;
    engine::ProgressSlot installProgress;
    // Raised after a number is stored and lowered by the poll that shows it, so the bar moves only
    // on news.
    std::atomic<bool> progressNew{false};
};

}  // namespace

NovelLoadingView::NovelLoadingView()
    : descList{"Downloading character information", "Downloading background and music"} {}

// Null for a value outside the three kinds, which a number cast to the enum can hold; callers
// check for it.
NovelMgr* NovelLoadingView::ManagerOf(NovelType type) {
    switch (type) {
        case NovelType::Interactive:
            return &NovelMgr::Inst();
        case NovelType::Chat:
            return &ChatNovelMgr::Inst();
        case NovelType::Text:
            return &TxtNovelMgr::Inst();
    }
    return nullptr;
}

void NovelLoadingView::Init() {
    BaseView::Init();
    bg = Child<gui::GObject>("bg");
    icon = Child<gui::GLoader>("icon");
    backBtn = Child<gui::GButton>("backBtn");
    // Another class under that name leaves the view without a bar rather than failing.
    if (ui) progress = dynamic_cast<LoadingProgressCom*>(ui->GetChild("progress"));
    if (!progress) engine::LogError("NovelLoadingView: the template has no LoadingProgressCom \"progress\"");
    descTxt = Child<gui::GObject>("descTxt");
    SetDesc(TEXT_CONFIG);
}

void NovelLoadingView::AddEvent() {
    BaseView::AddEvent();
    if (backBtn) backBtn->onClick.Add([this] { OnClickBackBtn(); }, this);
}

void NovelLoadingView::RemoveEvent() {
    BaseView::RemoveEvent();
    if (backBtn) backBtn->onClick.RemoveOwner(this);
}

void NovelLoadingView::Leave() {
    isDestroy = true;
    // Late callbacks hold this token themselves, so they can read it when the view, and isDestroy
    // with it, no longer exists.
    life->left = true;
}

// Leaves the story manager alone, unlike the back button: the view is also destroyed when the
// reader opens, and the story must survive that.
void NovelLoadingView::OnViewDestroyed() {
    Leave();
    BaseView::OnViewDestroyed();
    engine::Routines::StopAll(this);
    if (ui) gui::GTween::Kill(ui);
}

void NovelLoadingView::SetProgress(double value) {
    if (!isDestroy && progress) progress->value = value;
}

void NovelLoadingView::SetDesc(const std::string& text) {
    if (descTxt) descTxt->SetText(text);
}

void NovelLoadingView::SetView() {
    if (progress) progress->value = 0.0;
}

void NovelLoadingView::SetInfo(const NovelPtr& story) {
    if (!story) {
        engine::LogError("NovelLoadingView: no story to load");
        return;
    }
    novelId = story->id;
    novel = story;
    // The bar goes to zero before the run starts, so it cannot wipe out progress the run has
    // already shown.
    SetView();
    LoadNovelBg(story);
    engine::Routines::Start(this, LoadNovel());
    OpenAnim();
}

void NovelLoadingView::LoadNovelBg(const NovelPtr& story) {
    if (!icon || !story) return;
    // The cover shows at once when it was fetched before; the backdrop replaces it when it arrives.
    const gui::Vec2 size = icon->Size();
    CommonLoadUtil::SetTextureIfExist(story->iconUrl, icon, size, mResLoader);
    CommonLoadUtil::LoadAndCacheTexture(
        story->bgUrl, icon, size, mResLoader, [this] { AdapativeIcon(); }, true);
}

void NovelLoadingView::AdapativeIcon() {
    // The height divides below, so an empty picture must stop here.
    if (!icon || !icon->Texture() || icon->Texture()->Height() <= 0) return;
    const float screenWidth = gui::GRoot::Inst().Width();
    const float screenHeight = gui::GRoot::Inst().Height();
    const auto& picture = icon->Texture();
    // Fits the picture to the screen height and lets the width follow, but never below the screen
    // width. On a 1000 x 2000 screen a 1080 x 1920 picture gets 1080 / 1920 * 2000 = 1125 wide; a
    // 400 x 1000 one would get 800 and is raised to 1000. Without the casts the integer division
    // would give 0 for portrait pictures.
    float width = static_cast<float>(picture->Width()) / static_cast<float>(picture->Height()) * screenHeight;
    if (width < screenWidth) width = screenWidth;
    icon->SetSize(width, screenHeight);
}

engine::Routine NovelLoadingView::LoadNovel() {
    // Each run, a retry included, has its own state, so a late callback of an earlier run cannot
    // end the wait of the current one.
    auto run = std::make_shared<RunState>();
    // Awaited conditions hold a plain pointer (the run lives in this frame):
    // GCC 12 destroys an owning capture of a co_await temporary twice.
    RunState* state = run.get();
    auto fail = [this] {
        if (!isDestroy) ShowRetry();
    };

    switch (novel->novelType) {
        case NovelType::Text:
        case NovelType::Chat:
            state->result = Step::Succeeded;
            break;
        case NovelType::Interactive:
            if (!StorySlots::getNovelDetail) {
                engine::LogError("NovelLoadingView: nobody fetches story details");
                state->result = Step::Failed;
                break;
            }
            StorySlots::getNovelDetail(
                novelId,
                [run](NovelPtr refreshed) {
                    // An answer without a story counts as a failure, so a success here always
                    // brings one.
                    run->refreshed = std::move(refreshed);
                    run->result = run->refreshed ? Step::Succeeded : Step::Failed;
                },
                [run](const std::string&) { run->result = Step::Failed; });
            break;
        default:
            // Waiting for a kind nobody installs would leave only Back; say it failed instead.
            engine::LogError("NovelLoadingView: story " + std::to_string(novelId) +
                             " is of an unknown kind " + std::to_string(static_cast<int>(novel->novelType)));
            state->result = Step::Failed;
            break;
    }
    auto known = [state] { return state->result != Step::Pending; };
    co_await engine::WaitUntil{known};
    if (state->result == Step::Failed) {
        fail();
        co_return;
    }
    // From here on the package, the tracking and the reader use the refreshed story; a retry
    // starts from it too.
    if (state->refreshed) novel = state->refreshed;

    SetProgress(0.1);
    SetDescTxt(0);
    // Reset before LoadZip is called, since a callback that reports during the call would
    // otherwise be overwritten and the wait would never end.
    state->result = Step::Pending;
    LoadZip(
        [run](float p) {
            // Stored before the flag is raised, so a poll that sees the flag finds a number
            // already written.
            run->installProgress.Store(p);
            run->progressNew = true;
        },
        [run] { run->result = Step::Failed; },
        [run](const std::string& dir) {
            run->dir = dir;
            run->result = Step::Succeeded;
        });
    auto installed = [this, state] {
        // The flag is lowered before the number is read: a report that lands in between raises it
        // again and is shown by the next poll. The details step owns the first tenth of the bar,
        // so an install at 0.5 shows 0.1 + 0.9 * 0.5 = 0.55.
        if (state->progressNew.exchange(false))
            SetProgress(0.1 + 0.9 * static_cast<double>(state->installProgress.Load()));
        return state->result != Step::Pending;
    };
    co_await engine::WaitUntil{installed};
    if (state->result == Step::Failed) {
        fail();
        co_return;
    }
    novelDir = state->dir;

    SetProgress(1.0);
    // A rotation still running would put a download text back over the last one.
    for (const gui::TimerCallback& timer : descTimers) RemoveTimer(timer);
    descTimers.clear();
    SetDesc(TEXT_FINISHED);
    co_await engine::WaitSeconds{ENTER_DELAY_SECONDS};
    EnterRead(novelDir);
}

void NovelLoadingView::LoadZip(std::function<void(float)> progressHandler, std::function<void()> failHandler,
                               std::function<void(const std::string&)> finishHandler) {
    TraceLog("novel_load_start");
    TimeLog::BeginSection();
    NovelMgr* manager = ManagerOf(novel->novelType);
    if (!manager) manager = &NovelMgr::Inst();
    std::shared_ptr<Life> token = life;
    manager->LoadNovelRes(
        novel,
        // Possibly on the unzip worker: the handler only stores the number.
        [progressHandler](float p) {
            if (progressHandler) progressHandler(p);
        },
        [this, token, finishHandler](int, const std::string& dir) {
            // Tested before anything of the view is used, as the view may be gone. Dropping the
            // report strands no run, because both ways of leaving stop the coroutine.
            if (token->left) return;
            TraceLog("novel_load_success");
            const double duration = TimeLog::EndSection();
            nlohmann::ordered_json param = nlohmann::ordered_json::object();
            param[SensorsAttrs::NOVEL_ID] = novel->id;
            param[SensorsAttrs::NOVEL_NAME] = novel->title;
            param[SensorsAttrs::DURATION] = duration;
            param[SensorsAttrs::NOVEL_VERSION] = novel->novelVersion;
            SensorsService::Track("novel_load_duration", param);
            if (finishHandler) finishHandler(dir);
        },
        [this, token, failHandler](int) {
            if (token->left) return;
            TraceLog("novel_load_failed");
            if (failHandler) failHandler();
        });
}

void NovelLoadingView::EnterRead(const std::string& dir) {
    NovelMgr* manager = ManagerOf(novel->novelType);
    if (!manager) return;
    // The manager closes every view, this one included, when its reader opens.
    entering = manager;
    manager->EnterRead(novel, dir);
}

void NovelLoadingView::ShowRetry() {
    std::shared_ptr<Life> token = life;
    // The message can outlast the view, hence the token. A retry runs LoadNovel from the top,
    // details included.
    CommonWinMgr::Inst().OpenNormalMessageView(TEXT_FAILED, TEXT_RETRY, [this, token] {
        if (token->left) return;
        TraceLog("novel_load_retry");
        engine::Routines::Start(this, LoadNovel());
    });
}

void NovelLoadingView::SetDescTxt(int index) {
    // An empty list would give the clamp below an upper bound of -1, under its lower bound, which
    // std::clamp does not allow.
    if (descList.empty()) return;
    // Shared with the timer, because the index must live on after this call. It stops at the last
    // text: with two texts it goes 0, 1 and stays at 1.
    auto shown = std::make_shared<int>(std::clamp(index, 0, static_cast<int>(descList.size()) - 1));
    SetDesc(descList[*shown]);
    // A timer of its own per call: a retry's rotation runs beside the first one.
    gui::TimerCallback timer([this, shown] {
        *shown = std::min(*shown + 1, static_cast<int>(descList.size()) - 1);
        SetDesc(descList[*shown]);
    });
    // Kept so that LoadNovel can remove the timers of all runs once the install is done.
    descTimers.push_back(timer);
    StartTimer(DESC_SECONDS, 0, timer);
}

void NovelLoadingView::TraceLog(const std::string& key) {
    if (!novel) return;
    nlohmann::ordered_json param = nlohmann::ordered_json::object();
    param[SensorsAttrs::NOVEL_ID] = novel->id;
    param[SensorsAttrs::NOVEL_NAME] = novel->title;
    param[SensorsAttrs::NOVEL_VERSION] = novel->novelVersion;
    param[SensorsAttrs::NOVEL_CHAPTER] = Player::Inst().GetChapterByNovelId(novel->id);
    param[SensorsAttrs::NOVEL_CHAT_ID] = Player::Inst().GetChatIdByNovelId(novel->id);
    SensorsService::Track(key, param);
}

void NovelLoadingView::OpenAnim() {
    if (!ui) return;
    gui::GRoot::Inst().ShowModalWait();
    ui->SetAlpha(0);
    // The modal wait covers the screen until the fade ends. The completion captures nothing, so it
    // does not depend on the view.
    ui->TweenFade(1, FADE_SECONDS)->SetEase(gui::EaseType::SineOut)->OnComplete([] {
        gui::GRoot::Inst().CloseModalWait();
    });
}

void NovelLoadingView::CloseAnim() {
    if (!ui) {
        UIMgr::Inst().CloseView("NovelLoadingView");
        return;
    }
    gui::GRoot::Inst().ShowModalWait();
    ui->SetAlpha(1);
    ui->TweenFade(0, FADE_SECONDS)->SetEase(gui::EaseType::SineOut)->OnComplete([] {
        gui::GRoot::Inst().CloseModalWait();
        UIMgr::Inst().CloseView("NovelLoadingView");
    });
}

void NovelLoadingView::OnClickBackBtn() {
    TraceLog("home_bookdetail_loading_tap_back");
    CloseAnim();
    // The view lives on while it fades out, so it is marked as left now and reports arriving
    // during the fade are dropped.
    Leave();
    // The run ends here, so nothing it would do next (a download, the reader) starts.
    engine::Routines::StopAll(this);
    // Comes after Leave, so a failure reported because of the abort finds the token marked and
    // opens no retry message.
    NovelZipLoader::Abort();
    // The chapter is still being read: leaving the story drops it, so no reader opens.
    if (entering) entering->ClearDataAndRes();
    // Cleared so that a second call does not drop the manager's data again.
    entering = nullptr;
}
