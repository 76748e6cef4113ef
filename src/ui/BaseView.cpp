#include "ui/BaseView.h"

#include <algorithm>

#include "engine/Log.h"
#include "gui/GRoot.h"
#include "gui/GTween.h"
#include "gui/Timers.h"
#include "gui/UIPanel.h"
#include "storage/Util.h"
#include "ui/ResLoader.h"
#include "ui/UIMgr.h"

namespace {

template <class E>
E ParseAnim(const nlohmann::json& value, std::initializer_list<std::pair<const char*, E>> names) {
    if (value.is_number_integer()) {
        int n = value.get<int>();
        for (const auto& [name, e] : names)
            if (static_cast<int>(e) == n) return e;
    } else if (value.is_string()) {
        for (const auto& [name, e] : names)
            if (value.get<std::string>() == name) return e;
    }
    return names.begin()->second;
}

}  // namespace

OpenAnimType ParseOpenAnimType(const nlohmann::json& value) {
    return ParseAnim<OpenAnimType>(value, {{"NoEffect", OpenAnimType::NoEffect},
                                           {"FadeIn", OpenAnimType::FadeIn},
                                           {"ScaleLarge", OpenAnimType::ScaleLarge},
                                           {"MoveLeft", OpenAnimType::MoveLeft},
                                           {"MoveUp", OpenAnimType::MoveUp},
                                           {"OnlyMaskFadeIn", OpenAnimType::OnlyMaskFadeIn}});
}

CloseAnimType ParseCloseAnimType(const nlohmann::json& value) {
    return ParseAnim<CloseAnimType>(value, {{"NoEffect", CloseAnimType::NoEffect},
                                            {"FadeOut", CloseAnimType::FadeOut},
                                            {"ScaleSmall", CloseAnimType::ScaleSmall},
                                            {"MoveRight", CloseAnimType::MoveRight},
                                            {"MoveDown", CloseAnimType::MoveDown},
                                            {"OnlyMaskFadeOut", CloseAnimType::OnlyMaskFadeOut}});
}

BaseView::BaseView() : mResLoader(ResLoader::Allocate()) {}

BaseView::~BaseView() = default;

void BaseView::ApplySettings(const nlohmann::json& settings) {
    if (!settings.is_object()) return;
    if (settings.contains("openAnimType")) openAnimType = ParseOpenAnimType(settings["openAnimType"]);
    if (settings.contains("closeAnimType")) closeAnimType = ParseCloseAnimType(settings["closeAnimType"]);
    if (settings.contains("duration") && settings["duration"].is_number())
        duration = settings["duration"].get<float>();
}

void BaseView::Awake() {
    awoken_ = true;
    if (!created_) OnViewCreated();
}

void BaseView::OnDestroy() {
    if (!destroyed_) {
        destroyed_ = true;
        OnViewDestroyed();
    }
}

void BaseView::OnViewCreated() {
    created_ = true;
    Init();
    AddEvent();
    ShowOpenAnim();
}

void BaseView::Init() {
    panel = Owner().GetComponent<gui::UIPanel>();
    ui = panel ? panel->ui() : nullptr;
    if (!ui) engine::LogError("BaseView: view " + ViewName() + " has no UI to show");
    Adapative();
}

void BaseView::Adapative() {
    if (!ui) return;
    // The desktop window is all safe area: there is no notch to make room for.
    const float unsafeHeight = 0;
    const bool iPhone = Util::GetPlatform() == "IOS";
    if (gui::GObject* fit = ui->GetChild("fitComponent")) {
        float height = unsafeHeight;
        if (iPhone && height > 0) height = 80;
        fit->SetHeight(height);
    }
    if (gui::GObject* bottom = ui->GetChild("bottomFitComponent")) {
        if (unsafeHeight > 0 || iPhone) bottom->SetHeight(25);
    }
}

void BaseView::OnViewDestroyed() {
    if (*modalHolds_ > 0) {
        *modalHolds_ = 0;
        if (gui::GRoot::HasInst()) gui::GRoot::Inst().CloseModalWait();
    }
    RemoveEvent();
    if (mResLoader) mResLoader->Recycle();
    StopTimers();
}

void BaseView::StopTimers() {
    if (gui::Timers::HasInst()) {
        for (const auto& cb : cbList) gui::Timers::Inst().Remove(cb);
    }
    cbList.clear();
}

void BaseView::OnCloseClick() {
    UIMgr::Inst().CloseView(this);
}

float BaseView::RootWidth() {
    return gui::GRoot::Inst().Width();
}

std::function<void()> BaseView::HoldModalWait() {
    gui::GRoot::Inst().ShowModalWait();
    ++*modalHolds_;
    auto holds = modalHolds_;
    auto released = std::make_shared<bool>(false);
    return [holds, released] {
        if (*released) return;
        *released = true;
        if (*holds > 0 && --*holds == 0) gui::GRoot::Inst().CloseModalWait();
    };
}

void BaseView::ShowOpenAnim() {
    if (openAnimType != OpenAnimType::MoveLeft || !ui) return;
    auto release = HoldModalWait();
    ui->SetAlpha(0);
    // Next frame: by then the view stack has recorded which view this one covers.
    CallLater(gui::TimerCallback(this, "MoveLeftIn", [this, release] {
        if (!ui) return release();
        const float width = RootWidth();
        ui->SetAlpha(1);
        ui->SetX(width);
        ui->TweenMoveX(0, duration)->SetEase(gui::EaseType::QuadOut)->OnComplete(release);
        if (gui::UIPanel* previous = UIMgr::Inst().GetPreUiPanel(); previous && previous->ui())
            previous->ui()->TweenMoveX(-width, duration)->SetEase(gui::EaseType::QuadOut);
    }));
}

void BaseView::ShowCloseAnim(std::function<void()> cb) {
    if (closeAnimType == CloseAnimType::MoveRight && ui) {
        auto release = HoldModalWait();
        ui->TweenMoveX(RootWidth(), duration)->SetEase(gui::EaseType::QuadOut)->OnComplete([release, cb] {
            release();
            if (cb) cb();
        });
        // The view a MoveLeft opening slid out comes back.
        const auto& panels = UIMgr::Inst().GetAllUiPanel();
        for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
            gui::GComponent* other = it->second ? it->second->ui() : nullptr;
            if (other && other != ui && other->X() < 0) {
                other->TweenMoveX(0, duration)->SetEase(gui::EaseType::QuadOut);
                break;
            }
        }
        return;
    }
    // NoEffect, and dialog types on a plain view: close at once rather than never.
    if (cb) cb();
}

void BaseView::Remember(const gui::TimerCallback& cb) {
    if (std::find(cbList.begin(), cbList.end(), cb) == cbList.end()) cbList.push_back(cb);
}

void BaseView::CallLater(float delay, gui::TimerCallback cb) {
    Remember(cb);
    gui::Timers::Inst().CallLater(delay, cb);
}

void BaseView::CallLater(gui::TimerCallback cb) {
    CallLater(0.001f, std::move(cb));
}

void BaseView::StartTimer(float interval, int repeat, gui::TimerCallback cb) {
    Remember(cb);
    gui::Timers::Inst().Add(interval, repeat, cb);
}

void BaseView::RemoveTimer(const gui::TimerCallback& cb) {
    if (!cb) return;
    gui::Timers::Inst().Remove(cb);
    cbList.erase(std::remove(cbList.begin(), cbList.end(), cb), cbList.end());
}
