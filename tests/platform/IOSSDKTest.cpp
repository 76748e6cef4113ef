// The iPhone bridge answers with nothing, except the behaviours it keeps from
// the desktop.
#include "PlatformFixture.h"
#include "engine/Settings.h"
#include "platform/IOSSDK.h"

namespace qmtest {
namespace {

class IOSSDKTest : public PlatformTest {};

TEST_F(IOSSDKTest, QueriesAnswerEmptyAndTrackingStaysOn) {
    engine::Settings::Inst().Set("store.link.ios", "https://apps.example/quillmoor");
    SDKMgr::Inst().UseInterface(std::make_unique<IOSSDK>());
    SDKMgr& m = SDKMgr::Inst();
    EXPECT_FALSE(m.GetCommonParams().has_value());
    EXPECT_FALSE(m.IsDebug()) << "no record counts as a release build";
    EXPECT_EQ(m.GetFreeMemory(), 0);
    EXPECT_EQ(m.GetDeviceTotalRam(), -1);
    EXPECT_EQ(m.GetCocosPlatformData(), "");
    EXPECT_EQ(m.GetAllLocalData(), "");
    EXPECT_EQ(m.GetShareText(),
              "I\xE2\x80\x99m playing Quillmoor! Check it out! https://apps.example/quillmoor");
    EXPECT_EQ(m.GetStoreShareText(), m.GetShareText());
}

TEST_F(IOSSDKTest, SignInSubscriptionsAndAdsDoNothing) {
    SDKMgr::Inst().UseInterface(std::make_unique<IOSSDK>());
    int rewards = 0;
    SDKMgr::Inst().Login(AccountType::Apple);
    SDKMgr::Inst().Subscribe("vip_month");
    SDKMgr::Inst().QuerySubscriptionState("vip_month");
    SDKMgr::Inst().ShowRewardAd([&](bool) { ++rewards; }, AdType::Other);
    SDKMgr::Inst().ShowToast("hello");
    env.RunSeconds(2);
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(hooks.empty());
}

}  // namespace
}  // namespace qmtest
