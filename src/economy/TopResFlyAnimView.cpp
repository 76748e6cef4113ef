#include "economy/TopResFlyAnimView.h"

#include "economy/TopResFlyAnimMgr.h"
#include "gui/GMovieClip.h"
#include "gui/GPath.h"
#include "gui/GTween.h"
#include "gui/UIPackage.h"
#include "model/EconomyEvents.h"
#include "storage/Util.h"
#include "ui/UIMgr.h"

void TopResFlyAnimView::Init() {
    BaseView::Init();
    ticketTxt = Child<gui::GObject>("ticketTxt");
    diamondTxt = Child<gui::GObject>("diamondTxt");
    for (gui::GObject* txt : {ticketTxt, diamondTxt})
        if (txt) txt->SetVisible(false);
    // Decoration only: taps go through to the screen below.
    if (ui) ui->SetOpaque(false);
}

void TopResFlyAnimView::OnViewDestroyed() {
    isDestroy = true;
    for (const auto& icon : icons) gui::GTween::Kill(icon.get());
    for (gui::GObject* txt : {ticketTxt, diamondTxt})
        if (txt) gui::GTween::Kill(txt);
    for (const auto& weak : pulsed)
        if (auto txt = weak.lock()) {
            gui::GTween::Kill(txt.get());
            txt->SetScale(1, 1);
        }
    BaseView::OnViewDestroyed();
    if (count > 0) {
        // Gone mid-flight (all views closed): the manager must not stay in flight.
        count = 0;
        TopResFlyAnimMgr::Inst().SetAnimTagEnd();
    }
}

void TopResFlyAnimView::ShowDiamondFlyAnim(gui::Vec2 startScreenPos,
                                           const ShowDiamondFlyAnim_Response_Node_Event& info, int getCount) {
    Fly(IconType::Diamond, startScreenPos, info.diamondIcon, info.diamondTxt, diamondTxt, getCount);
}

void TopResFlyAnimView::ShowTicketFlyAnim(gui::Vec2 startScreenPos,
                                          const ShowTicketFlyAnim_Response_Node_Event& info, int getCount) {
    Fly(IconType::Ticket, startScreenPos, info.ticketIcon, info.ticketTxt, ticketTxt, getCount);
}

void TopResFlyAnimView::Fly(IconType type, gui::Vec2 startScreenPos,
                            const std::shared_ptr<gui::GObject>& icon,
                            const std::shared_ptr<gui::GObject>& balanceTxt, gui::GObject* gainTxt,
                            int getCount) {
    if (!ui) return;
    const gui::Vec2 start = ui->GlobalToLocal(startScreenPos);
    const gui::Vec2 target = icon ? ConvertPos(*icon) : start;
    for (int i = 0; i < LimitCount(getCount); ++i) {
        std::shared_ptr<gui::GObject> node = GetIconNode(type);
        if (!node) break;
        node->SetXY(start.x + static_cast<float>(Util::Random(-100, 100)),
                    start.y + static_cast<float>(Util::Random(-100, 100)));
        node->SetVisible(false);
        node->SetTouchable(false);
        ui->AddChild(node);
        icons.push_back(node);
        ShowAnim(node.get(), target);
    }
    ++count;
    SetIconLightAndTxtAnim(type, icon, balanceTxt, gainTxt, getCount);
}

std::shared_ptr<gui::GObject> TopResFlyAnimView::GetIconNode(IconType type) {
    return gui::UIPackage::CreateObject(PACKAGE,
                                        type == IconType::Diamond ? "DiamondIconCom" : "TicketIconCom");
}

void TopResFlyAnimView::ShowAnim(gui::GObject* icon, gui::Vec2 target) {
    icon->SetVisible(true);
    const gui::Vec2 from = icon->Position();
    auto path = std::make_shared<gui::GPath>(from);
    path->QuadTo({from.x - 400, from.y - 600}, target);
    gui::GTween::To(from, target, flyTime)
        ->SetPath(path)
        ->SetTarget(icon, gui::TweenPropType::Position)
        ->SetEase(gui::EaseType::SineOut)
        ->OnComplete([icon] { icon->SetVisible(false); });
}

gui::Vec2 TopResFlyAnimView::ConvertPos(const gui::GObject& target) const {
    return ui->GlobalToLocal(target.LocalToGlobal(gui::Vec2{0, 0}));
}

void TopResFlyAnimView::SetIconLightAndTxtAnim(IconType type, const std::weak_ptr<gui::GObject>& icon,
                                               const std::weak_ptr<gui::GObject>& balanceTxt,
                                               gui::GObject* gainTxt, int getCount) {
    const std::string key = type == IconType::Diamond ? "Diamond" : "Ticket";
    CallLater(flyTime + 0.05f,
              gui::TimerCallback(this, key + "Light", [this, icon, balanceTxt, gainTxt, getCount] {
                  ShowIconLightAnim(icon, balanceTxt, gainTxt, getCount);
              }));
    CallLater(flyTime + floatUpTime * 0.125f + 0.05f,
              gui::TimerCallback(this, key + "Pulse", [this, balanceTxt] { SetTxtScaleAnim(balanceTxt); }));
}

void TopResFlyAnimView::ShowIconLightAnim(const std::weak_ptr<gui::GObject>& icon,
                                          const std::weak_ptr<gui::GObject>& balanceTxt,
                                          gui::GObject* gainTxt, int getCount) {
    auto target = icon.lock();
    std::shared_ptr<gui::GObject> light = gui::UIPackage::CreateObject(PACKAGE, "IconLightAnim");
    if (light && target && ui) {
        const gui::Vec2 at = ConvertPos(*target);
        light->SetXY(at.x + (target->Width() - light->Width()) * 0.5f,
                     at.y + (target->Height() - light->Height()) * 0.5f);
        light->SetTouchable(false);
        ui->AddChild(light);
        lights.push_back(light);
        if (auto* clip = dynamic_cast<gui::GMovieClip*>(light.get())) {
            clip->SetPlaySettings(0, -1, 1, -1);
            clip->SetPlaying(true);
        }
    }
    SetTxtFloatAnim(balanceTxt, gainTxt, getCount);
}

void TopResFlyAnimView::SetTxtFloatAnim(const std::weak_ptr<gui::GObject>& targetTxt, gui::GObject* txt,
                                        int getCount) {
    auto finish = [this] {
        --count;
        CheckAnimEnd();
    };
    auto target = targetTxt.lock();
    if (!txt || !ui) return finish();
    gui::Vec2 at = txt->Position();
    if (target) {
        txt->SetColor(target->GetColor());
        at = ConvertPos(*target);
        at.y -= 20;
    }
    txt->SetXY(at.x, at.y);
    txt->SetAlpha(0.8f);
    txt->SetText("+" + std::to_string(getCount));
    txt->SetVisible(true);
    gui::GTween::Kill(txt);
    txt->TweenMoveY(at.y - 60, floatUpTime)->SetEase(gui::EaseType::SineOut);
    txt->TweenFade(0, floatUpTime)->SetEase(gui::EaseType::SineOut)->OnComplete(finish);
}

void TopResFlyAnimView::SetTxtScaleAnim(const std::weak_ptr<gui::GObject>& weak) {
    auto txt = weak.lock();
    if (!txt) return;
    pulsed.push_back(weak);
    gui::GObject* raw = txt.get();
    raw->TweenScale({1.3f, 1.3f}, scaleTime * 0.5f)->SetEase(gui::EaseType::Linear)->OnComplete([raw] {
        raw->TweenScale({1, 1}, 0.3f)->SetDelay(0.3f)->SetEase(gui::EaseType::SineOut);
    });
}

void TopResFlyAnimView::CheckAnimEnd() {
    if (isDestroy || count > 0) return;
    UIMgr::Inst().CloseView(this);
    TopResFlyAnimMgr::Inst().SetAnimTagEnd();
}
