#pragma once
// One picture of the avatar picker, the class of "ui://Avatar/AvatarItem".
// Its page controller "c1": 0 neither saved nor chosen, 1 chosen only, 2 the
// saved avatar and chosen (or nothing else chosen yet), 3 the saved avatar
// while another is chosen.
#include <string>

#include "gui/GComponent.h"

namespace gui {
class Controller;
class GLoader;
}  // namespace gui
struct UserAvatarChangeEvent;

class AvatarItem : public gui::GComponent {
public:
    static constexpr const char* ITEM_URL = "ui://Avatar/AvatarItem";

    void OnConstruct() override;
    // Shows prefix + (index + 1).
    void InitView(int index, const std::string& prefix);
    void OnUserAvatarChange(const UserAvatarChangeEvent& e);

    // The page for a cell: saved = it is the saved avatar, chosen = it is the pending choice.
    static int StatePage(bool saved, bool chosen);

    gui::GLoader* avatarIcon = nullptr;
    gui::Controller* c1 = nullptr;
    std::string userAvatar;
    std::string avatarUrl;

protected:
    void HandleDispose() override;
};
