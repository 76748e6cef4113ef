#include "home/AvatarItem.h"

#include "engine/EventBus.h"
#include "gui/Controller.h"
#include "gui/GLoader.h"
#include "home/AvatarMgr.h"
#include "model/AvatarEvents.h"

int AvatarItem::StatePage(bool saved, bool chosen) {
    if (saved) return chosen ? 2 : 3;
    return chosen ? 1 : 0;
}

void AvatarItem::OnConstruct() {
    gui::GComponent::OnConstruct();
    avatarIcon = GetChild<gui::GLoader>("avatarIcon");
    c1 = GetController("c1");
    userAvatar = AvatarMgr::Inst().userAvatar;
}

void AvatarItem::InitView(int index, const std::string& prefix) {
    auto& bus = engine::EventBus::Inst();
    // A reused cell stays registered once.
    bus.Unregister<UserAvatarChangeEvent>(this);
    bus.Register<UserAvatarChangeEvent>(this,
                                        [this](const UserAvatarChangeEvent& e) { OnUserAvatarChange(e); });
    avatarUrl = prefix + std::to_string(index + 1);
    if (avatarIcon) avatarIcon->SetUrl("ui://Home/" + avatarUrl);
    if (c1) c1->SetSelectedIndex(avatarUrl == userAvatar ? 2 : 0);
    onClick.Set([this] {
        AvatarMgr::Inst().curAvatar = avatarUrl;
        engine::EventBus::Inst().Send(UserAvatarChangeEvent{avatarUrl});
    });
}

void AvatarItem::OnUserAvatarChange(const UserAvatarChangeEvent& e) {
    if (c1) c1->SetSelectedIndex(StatePage(avatarUrl == userAvatar, e.selectAvatar == avatarUrl));
}

void AvatarItem::HandleDispose() {
    engine::EventBus::Inst().Unregister<UserAvatarChangeEvent>(this);
    gui::GComponent::HandleDispose();
}
