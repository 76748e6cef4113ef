#pragma once
// The overlay that plays the currency flights over the current screen: the
// icons on their curved paths, the light on the widget's icon, the floating
// gain text and the pulse of the balance. The widgets it aims at belong to
// other screens and are held weakly: a widget gone mid-flight is skipped.
// It closes itself when its last flight's float ends; destroyed earlier, it
// tells the manager, which clears its flags and runs its kept callback.
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiTypes.h"
#include "ui/BaseView.h"

struct ShowDiamondFlyAnim_Response_Node_Event;
struct ShowTicketFlyAnim_Response_Node_Event;
namespace gui {
class GObject;
}

class TopResFlyAnimView : public BaseView {
public:
    static constexpr const char* PACKAGE = "GlobalEffect";
    static constexpr int MAX_ICONS = 10;

    enum class IconType { Diamond = 0, Ticket = 1 };

    gui::GObject* ticketTxt = nullptr;
    gui::GObject* diamondTxt = nullptr;
    int count = 0;
    float flyTime = 0.7f;
    float scaleTime = 0.6f;
    float floatUpTime = 0.7f;
    bool isDestroy = false;

    void Init() override;
    void OnViewDestroyed() override;

    void ShowDiamondFlyAnim(gui::Vec2 startScreenPos, const ShowDiamondFlyAnim_Response_Node_Event& info,
                            int getCount);
    void ShowTicketFlyAnim(gui::Vec2 startScreenPos, const ShowTicketFlyAnim_Response_Node_Event& info,
                           int getCount);

    static int LimitCount(int value) { return value < MAX_ICONS ? value : MAX_ICONS; }
    // The icons made for flights so far (tests look at them).
    const std::vector<std::shared_ptr<gui::GObject>>& Icons() const { return icons; }

private:
    void Fly(IconType type, gui::Vec2 startScreenPos, const std::shared_ptr<gui::GObject>& icon,
             const std::shared_ptr<gui::GObject>& balanceTxt, gui::GObject* gainTxt, int getCount);
    std::shared_ptr<gui::GObject> GetIconNode(IconType type);
    void ShowAnim(gui::GObject* icon, gui::Vec2 target);
    gui::Vec2 ConvertPos(const gui::GObject& target) const;
    void SetIconLightAndTxtAnim(IconType type, const std::weak_ptr<gui::GObject>& icon,
                                const std::weak_ptr<gui::GObject>& balanceTxt, gui::GObject* gainTxt,
                                int getCount);
    void ShowIconLightAnim(const std::weak_ptr<gui::GObject>& icon,
                           const std::weak_ptr<gui::GObject>& balanceTxt, gui::GObject* gainTxt,
                           int getCount);
    void SetTxtFloatAnim(const std::weak_ptr<gui::GObject>& targetTxt, gui::GObject* txt, int getCount);
    void SetTxtScaleAnim(const std::weak_ptr<gui::GObject>& txt);
    void CheckAnimEnd();

    std::vector<std::shared_ptr<gui::GObject>> icons;
    std::vector<std::shared_ptr<gui::GObject>> lights;
    // Balance texts of other screens this overlay pulses (their tweens stop with it).
    std::vector<std::weak_ptr<gui::GObject>> pulsed;
};
