#pragma once
// The composition root's lists: the app-wide managers in their fixed start
// order, and the slots and listeners that connect the lower layers to the
// owners above them. Each start-up run calls Init again, so every manager's
// InitData runs per run while its events are registered once (BaseMgr::Init).
// The full order is: the catalogue cache (HomeData), then Player,
// TopResFlyAnimMgr, PurchaseMgr, CheckInMgr, RewardMgr, AchievementMgr,
// NovelDayPassMgr, ReadTimeTicketRewardMgr, LoginMgr, AvatarMgr; later VipMgr.
// A manager joins its list where that order puts it when its class is built.
#include <vector>

class ModuleInit {
public:
    ModuleInit() = delete;

    struct Step {
        const char* name;
        void (*init)();
    };
    // What Init and LaterInit run, in order.
    static const std::vector<Step>& InitSteps();
    static const std::vector<Step>& LaterInitSteps();

    static void Init();
    // Once the home catalogue has arrived.
    static void LaterInit();

    // Fills every slot from its owner and subscribes the listeners that are
    // no managers; once per process, from the main component's creation,
    // before anything can call through a slot. Calling again changes nothing.
    static void Connect();
};
