#pragma once
// Shows a gain of diamonds or tickets: up to ten icons fly from a point of
// the screen to the balance widget on screen, which the manager finds by a
// question on the event bus (the first widget to answer is used), and a gain
// text floats up from the balance. The balances have changed before.
//
// Model: per currency a flight is idle, requested (position and count kept,
// the question sent) or flying (its flag set, in the overlay view
// "TopResFlyAnimView"); a request for a currency in flight is dropped. One
// optional callback is kept for the end of the overlay's flights; a later
// request by counts replaces it. When the overlay goes before its flights end
// (all views closed), both flags clear and the kept callback runs once, so
// the manager never stays in flight. Positions are in root (screen) pixels;
// the zero position is the screen's centre. Main thread only.
#include <functional>

#include "engine/Singleton.h"
#include "gui/GuiTypes.h"
#include "model/BaseMgr.h"

struct ShowDiamondFlyAnim_Response_Node_Event;
struct ShowTicketFlyAnim_Response_Node_Event;
class TopResFlyAnimView;

class TopResFlyAnimMgr : public engine::Singleton<TopResFlyAnimMgr>, public BaseMgr {
public:
    static constexpr const char* VIEW_NAME = "TopResFlyAnimView";

    bool isShowingDiamondAnim = false;
    bool isShowingTicketAnim = false;
    gui::Vec2 diamondStartScreenPos;
    gui::Vec2 ticketStartScreenPos;
    int32_t diamondRewardCount = 0;
    int32_t ticketRewardCount = 0;
    std::function<void()> finishCb;

    // Whether a flight of this request started (a widget on screen answered).
    bool ShowAnimByCount(int32_t diamondCount, int32_t ticketCount, std::function<void()> cb);
    void ShowDiamondFlyAnim(gui::Vec2 screenPos, int32_t count);
    void ShowTicketFlyAnim(gui::Vec2 screenPos, int32_t count);
    TopResFlyAnimView* GetTopResFlyAnimView();
    // Clears both flags and runs the kept callback once.
    void SetAnimTagEnd();

    void DiamondFlyAnim_Response_Node(const ShowDiamondFlyAnim_Response_Node_Event& info);
    void TicketFlyAnim_Response_Node(const ShowTicketFlyAnim_Response_Node_Event& info);

protected:
    void InitData() override;
    void AddEvent() override;

private:
    friend class engine::Singleton<TopResFlyAnimMgr>;
    TopResFlyAnimMgr() = default;
    static gui::Vec2 ScreenCentre();
};
