#include "ui/BigLoadingView.h"

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "gui/GImage.h"
#include "gui/GTween.h"
#include "gui/NTexture.h"
#include "model/AppEvents.h"
#include "storage/Util.h"
#include "ui/LoadingProgressCom.h"

BigLoadingView::BigLoadingView()
    : descList{
          "Get 20 free diamonds when you log on for the first time!",
          "Try Tickets Free! Free to read within the free time!",
          "No enough diamonds? Try the Choice Pass to win the treasure!",
          "Low on diamonds? Continuously sign in to earn diamonds!",
          "Low on tickets? Buy the Day Pass to read without using tickets!",
          "Complete the achievements to earn diamonds and tickets!",
          "Watch the video to get more diamonds!",
      } {}

void BigLoadingView::Init() {
    BaseView::Init();
    firstBg = Child<gui::GObject>("firstBg");
    // Another class under that name leaves the view without a bar rather than failing.
    if (ui) progressBar = dynamic_cast<LoadingProgressCom*>(ui->GetChild("progressBar"));
    if (!progressBar)
        engine::LogError("BigLoadingView: the template has no LoadingProgressCom \"progressBar\"");
    descTxt = Child<gui::GObject>("descTxt");

    // The background keeps its picture's aspect at the image's height.
    if (auto* loadingBg = Child<gui::GImage>("loadingBg")) {
        const auto& texture = loadingBg->Texture();
        if (texture && texture->Height() > 0)
            loadingBg->SetWidth(static_cast<float>(texture->Width()) * loadingBg->Height() /
                                static_cast<float>(texture->Height()));
    }

    Util::ListRandom(descList);
    tipIndex = 0;
    ShowTip();
    StartTimer(TIP_SECONDS, 0, gui::TimerCallback(this, "BigLoadingView.NextTip", [this] { NextTip(); }));
}

void BigLoadingView::AddEvent() {
    auto& bus = engine::EventBus::Inst();
    bus.Register<UpdateBigLoadingProgressEvent>(
        this, [this](const UpdateBigLoadingProgressEvent& e) { OnUpdateProgress(e); });
    bus.Register<SetBigLoadingProgressEvent>(
        this, [this](const SetBigLoadingProgressEvent& e) { OnSetProgress(e); });
}

void BigLoadingView::RemoveEvent() {
    auto& bus = engine::EventBus::Inst();
    bus.Unregister<UpdateBigLoadingProgressEvent>(this);
    bus.Unregister<SetBigLoadingProgressEvent>(this);
}

void BigLoadingView::OnViewDestroyed() {
    // A fade still running would call back into a closed view.
    gui::GTween::Kill(this);
    BaseView::OnViewDestroyed();
}

void BigLoadingView::ShowTip() {
    if (descTxt && !descList.empty()) descTxt->SetText(descList[tipIndex]);
}

void BigLoadingView::NextTip() {
    if (descList.empty()) return;
    tipIndex = (tipIndex + 1) % static_cast<int>(descList.size());
    ShowTip();
}

void BigLoadingView::StartLoad(std::function<void()> cb) {
    startCb = std::move(cb);
    const float from = firstBg ? firstBg->Alpha() : 1.0f;
    // The tween belongs to the view, so the callback runs even without a cover picture.
    gui::GTween::To(from, 0.0f, COVER_FADE_SECONDS)
        ->SetEase(gui::EaseType::SineIn)
        ->SetTarget(this)
        ->OnUpdate([this](gui::GTweener& tween) {
            if (firstBg) firstBg->SetAlpha(tween.Value().x);
        })
        ->OnComplete([this] {
            if (firstBg) firstBg->SetAlpha(0);
            if (auto cb = startCb) cb();
        });
}

void BigLoadingView::OnUpdateProgress(const UpdateBigLoadingProgressEvent& e) {
    if (progressBar) progressBar->value = e.progress;
}

void BigLoadingView::OnSetProgress(const SetBigLoadingProgressEvent& e) {
    if (progressBar) progressBar->SetVisible(e.isShow);
    if (descTxt) descTxt->SetVisible(e.isShow);
}
