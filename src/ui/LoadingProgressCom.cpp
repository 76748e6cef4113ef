#include "ui/LoadingProgressCom.h"

#include <cmath>
#include <string>

#include "engine/Log.h"
#include "gui/GProgressBar.h"
#include "gui/Timers.h"

static_assert(std::atomic<double>::is_always_lock_free, "the stored progress must be written and read whole");

LoadingProgressCom::LoadingProgressCom()
    : refreshCb(this, "LoadingProgressCom.Refresh", [this] { Refresh(); }) {}

LoadingProgressCom::~LoadingProgressCom() {
    StopTimer();
}

void LoadingProgressCom::OnConstruct() {
    progress = GetChild<gui::GProgressBar>("progress");
    if (progress) txtCom = progress->GetChild<gui::GComponent>("txtCom");
    if (txtCom) valTxt = txtCom->GetChild<gui::GObject>("valTxt");
    if (progress) {
        progress->SetMin(0);
        progress->SetMax(1);
        progress->SetValue(0);
    }
    value = 0.0;
    Refresh();
    gui::Timers::Inst().Add(REFRESH_SECONDS, 0, refreshCb);
}

std::string LoadingProgressCom::PercentText(double value) {
    // nearbyint rounds in the default mode, to nearest with halves to even.
    return std::to_string(static_cast<long long>(std::nearbyint(value * 100))) + "%";
}

void LoadingProgressCom::Refresh() {
    const double shown = value.load();
    if (progress) progress->SetValue(shown);
    if (txtCom && progress) txtCom->SetX(static_cast<float>(progress->Width() * shown));
    if (valTxt) valTxt->SetText(PercentText(shown));
}

void LoadingProgressCom::StopTimer() {
    if (gui::Timers::HasInst()) gui::Timers::Inst().Remove(refreshCb);
}

void LoadingProgressCom::HandleDispose() {
    StopTimer();
    gui::GComponent::HandleDispose();
}
