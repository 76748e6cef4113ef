#pragma once
// Starts the app-wide managers in their fixed order. Each start-up run calls
// Init again, so every manager's InitData runs per run while its events are
// registered once (BaseMgr::Init).
class ModuleInit {
public:
    ModuleInit() = delete;
    // The catalogue cache, then Player, TopResFlyAnimMgr, PurchaseMgr,
    // CheckInMgr, RewardMgr, AchievementMgr, NovelDayPassMgr,
    // ReadTimeTicketRewardMgr, LoginMgr, AvatarMgr.
    static void Init();
    // VipMgr, once the home catalogue has arrived.
    static void LaterInit();
};
