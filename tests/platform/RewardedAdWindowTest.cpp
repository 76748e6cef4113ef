// The rewarded-ad wait as the user sees it: the real shared loading wait opens
// with the request and closes with the native module's answer.
#include "platform/AndroidSDK.h"
#include "platform/BridgeHooks.h"
#include "platform/RecordingNativeChannel.h"
#include "platform/SDKMgr.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"
#include "ui/UiTestSupport.h"

namespace {

class RewardedAdWindowTest : public uitest::UiTest {
protected:
    void SetUp() override {
        uitest::UiTest::SetUp();
        CommonWinMgr::FillSlots();
    }
    void UseAndroid() {
        SDKMgr::Inst().UseInterface(std::make_unique<AndroidSDK>([](const std::string& className) {
            return std::make_unique<RecordingNativeChannel>(className);
        }));
    }
};

TEST_F(RewardedAdWindowTest, TheWaitShowsUntilTheAdAnswers) {
    UseAndroid();
    int rewards = 0;
    SDKMgr::Inst().TryPlayAdVideo([&](bool) { ++rewards; }, AdSC::TASK, AdType::Other);
    env.RunFrames(2);
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("LoadingWaitView"));
    SDKMgr::DeliverNativeCallback("OnRewardAdResult", R"({"isClickClose":true,"isSuccess":true})");
    env.RunFrames(2);
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("LoadingWaitView"));
    EXPECT_EQ(rewards, 1);
}

TEST_F(RewardedAdWindowTest, AnUnreadableAnswerStillClosesTheWait) {
    UseAndroid();
    SDKMgr::Inst().TryPlayAdVideo([](bool) { FAIL() << "no reward for an unreadable answer"; }, AdSC::CLOTH,
                                  AdType::Reader);
    env.RunFrames(2);
    ASSERT_TRUE(UIMgr::Inst().CheckViewOpen("LoadingWaitView"));
    SDKMgr::DeliverNativeCallback("OnRewardAdResult", "<html>502</html>");
    env.RunFrames(2);
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("LoadingWaitView"));
    EXPECT_FALSE(BridgeHooks::AudioPaused());
}

TEST_F(RewardedAdWindowTest, AnAdThatNeverAnswersClosesItsWaitAndBringsTheAudioBackAfter30Seconds) {
    UseAndroid();
    SDKMgr::Inst().TryPlayAdVideo([](bool) { FAIL() << "no reward without an answer"; }, AdSC::TASK,
                                  AdType::Other);
    env.RunFrames(2);
    ASSERT_TRUE(BridgeHooks::AudioPaused());
    env.RunSeconds(29);
    EXPECT_TRUE(UIMgr::Inst().CheckViewOpen("LoadingWaitView"));
    EXPECT_TRUE(BridgeHooks::AudioPaused()) << "the ad may still answer";
    env.RunSeconds(1.5);
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("LoadingWaitView"));
    EXPECT_FALSE(BridgeHooks::AudioPaused()) << "music and sound resume with the closed wait";
}

TEST_F(RewardedAdWindowTest, AnAnsweredAdLeavesNoTimeOutThatResumesTheAudioLater) {
    UseAndroid();
    SDKMgr::Inst().TryPlayAdVideo([](bool) {}, AdSC::TASK, AdType::Other);
    env.RunFrames(2);
    SDKMgr::DeliverNativeCallback("OnRewardAdResult", R"({"isClickClose":true,"isSuccess":false})");
    env.RunFrames(1);
    // Something else pauses the audio afterwards (the reader, the app going to the background).
    BridgeHooks::PauseAudio();
    env.RunSeconds(31);
    EXPECT_TRUE(BridgeHooks::AudioPaused());
    BridgeHooks::ResumeAudio();
}

TEST_F(RewardedAdWindowTest, OnTheDesktopTheAdPaysWithoutLeavingAWait) {
    int rewards = 0;
    SDKMgr::Inst().TryPlayAdVideo([&](bool) { ++rewards; }, AdSC::TAB, AdType::Other);
    env.RunFrames(2);
    EXPECT_FALSE(UIMgr::Inst().CheckViewOpen("LoadingWaitView"));
    EXPECT_EQ(rewards, 1);
}

}  // namespace
