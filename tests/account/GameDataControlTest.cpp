// The cloud save's uploads and probes against a scripted loopback service.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AccountTestSupport.h"
#include "ScriptedService.h"
#include "account/GameDataControl.h"
#include "account/GameDataMgr.h"
#include "account/GameDataUploader.h"
#include "account/Player.h"
#include "engine/EventBus.h"
#include "engine/Hash.h"
#include "engine/Preferences.h"
#include "gui/GObject.h"
#include "gui/TestDriver.h"
#include "model/AccountEvents.h"
#include "model/AppEvents.h"
#include "model/GameData.h"
#include "net/NetConfig.h"
#include "storage/LocalStorage.h"

namespace accounttest {
namespace {

// Runs the upload code against local storage and a service whose next answers a test lines up. A
// request without a queued answer is answered as stored, code 0. GoogleTest builds a new fixture
// for each test, so Count() starts at 0; tests that loop over cases remember it in `before` to
// find their own requests.
class GameDataControlTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        NetConfig::baseUrl = service.Origin();
        engine::EventBus::Inst().Register<RequestReEnterEvent>(
            this, [this](const RequestReEnterEvent&) { ++reEnters; });
    }
    // Puts the session straight into GameData without a login request, so the service's request
    // count stays untouched. The token is what lets requests go out, and account and token
    // together are the session an answer must still match.
    static void SignIn() {
        auto& gameData = GameData::Inst();
        gameData.accountData = AccountData{1, "fb-1", "", "Ann", "", ""};
        gameData.channel = "facebook";
        gameData.token = "service-token";
    }
    // A key that is not stored reads as "", so an expected "" means erased or never written.
    static std::string Stored(const std::string& key) { return engine::Preferences::Inst().GetString(key); }
    // This is just as true while nothing has been sent, so a test asks for an upload first or
    // checks Count() along with it.
    bool AnswerArrived() const { return !GameDataControl::isUploading; }
    // One change upload, answered with `answer`; the journal as it is afterwards.
    void UploadAnsweredWith(const std::string& answer) {
        // Queued before the upload starts, so that it is there when the request arrives. The
        // ASSERT below leaves this helper alone; the calling test goes on.
        service.Queue(answer);
        GameDataControl::UploadChangeData();
        ASSERT_TRUE(PumpUntil([this] { return AnswerArrived(); })) << env.Log().Dump();
    }
    static bool ViewOpen(const std::string& name) { return UIMgr::Inst().CheckViewOpen(name); }
    static std::string AlertText() {
        auto* content = gui::TestDriver::Find("AlertMessageView/contentTxt");
        return content ? content->Text() : "";
    }

    ScriptedService service;
    int reEnters = 0;  // restarts asked for
};

TEST_F(GameDataControlTest, AnUploadSendsTheJournalWithTheNextVersionAndTheDevice) {
    SignIn();
    // From 4 the request must carry 5, and after the stored answer 5 is also the version the
    // device keeps.
    GameData::Inst().SetUploadVersion(4);
    LocalStorage::SetInt("currentDiamondsCount", 50);
    // "music" belongs to the device: it is stored locally but not journaled, which is why the
    // request below holds the diamonds alone, as the text "50".
    LocalStorage::SetString("music", std::string("0"));
    UploadAnsweredWith(ScriptedService::Upload(0));

    // An ASSERT, since Request(0) below needs a request to read.
    ASSERT_EQ(service.Count(), 1u);
    auto request = service.Request(0);
    auto body = request.Body();
    EXPECT_EQ(body["dataVersion"], 5);
    EXPECT_EQ(body["token"], "service-token");
    EXPECT_EQ(body["uuid"], Stored("deviceCode"));
    EXPECT_EQ(request.Data(), (nlohmann::json{{"currentDiamondsCount", "50"}}));
    EXPECT_EQ(GameData::Inst().uploadVersion, 5);
    EXPECT_FALSE(GameDataMgr::GetUploadData());
    EXPECT_TRUE(env.Log().Contains("上传数据成功"));
    EXPECT_TRUE(env.Log().Contains("[Sensors Log] home_mylogin_loadlingtime"));
}

// After a stored answer a key leaves the journal only if its text is still the one that was sent.
// With "1" sent and "2" written meanwhile, dropping "a" would lose the "2".
TEST_F(GameDataControlTest, AValueWrittenDuringAnUploadStaysJournaledUnlessItsTextWasSent) {
    struct Case {
        const char* name;
        std::optional<std::string> rewrite;  // the text written to "a" during the upload
        bool aStays;
    } cases[] = {
        {"not written again", std::nullopt, false},
        {"written again with the same text", "1", false},
        {"written again with another text", "2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before leaves "new", and perhaps "a", in the journal, which would spoil the
        // exact comparison of the sent data. The stored texts remain, so writing "1" again must
        // journal it even though it is unchanged.
        LocalStorage::ClearUploadData();
        SignIn();
        LocalStorage::SetString("a", std::string("1"));
        LocalStorage::SetString("b", std::string("x"));
        const size_t before = service.Count();
        // Holding the request fixes the order: the writes below surely happen after the data was
        // sent and before the answer is handled.
        service.HoldNext();
        GameDataControl::UploadChangeData();
        ASSERT_TRUE(PumpUntil([this] { return service.Holding(); }));
        if (c.rewrite) LocalStorage::SetString("a", *c.rewrite);
        LocalStorage::SetString("new", std::string("n"));
        service.Release();
        ASSERT_TRUE(PumpUntil([this] { return AnswerArrived(); }));

        EXPECT_EQ(service.Request(before).Data(), (nlohmann::json{{"a", "1"}, {"b", "x"}}));
        const auto& journal = LocalStorage::GetUploadData();
        EXPECT_EQ(journal.count("a"), c.aStays ? 1u : 0u);
        EXPECT_EQ(journal.count("b"), 0u);
        EXPECT_EQ(journal.count("new"), 1u) << "a key first written during the upload is sent next time";
    }
}

// Each case starts with 30 diamonds and version 1, adds one diamond and uploads 31 as version 2.
// For the "newer" answer the copy says 50 at version 40; the journaled 31 wins over the 50 and
// goes up again as version 41. Without data in the answer nothing is restored, and the version
// stays 2 instead of becoming 40.
TEST_F(GameDataControlTest, AnswerCodesDecideWhatHappensLocally) {
    const std::string newer = engine::Base64Encode(R"({"currentDiamondsCount":"50","gm_switch_on":"1"})");
    struct Case {
        const char* name;
        std::string answer;
        // Every answer except a stored one, at once or after the second send, must leave the
        // change journaled so that it can be sent later.
        bool journalKept;
        std::string diamonds;
        int64_t version;  // after the upload of version 2
        bool alert;
        size_t sends;
    } cases[] = {
        {"stored", ScriptedService::Upload(0), false, "31", 2, false, 1},
        // The copy is restored, the credit written on top of it and sent again (answered 0).
        {"newer on the service", ScriptedService::Upload(5005, newer, 40), false, "31", 41, false, 2},
        {"newer but without data", ScriptedService::Upload(5005, "", 40), true, "31", 2, false, 1},
        {"an unknown code", ScriptedService::Upload(7), true, "31", 2, false, 1},
        {"refused", ScriptedService::Fail(5000, "the change could not be stored"), true, "31", 2, false, 1},
        {"unreadable", "<html>", true, "31", 2, false, 1},
        {"in use on another device", ScriptedService::Upload(5003), true, "31", 2, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the wallet is set up by Init from the stored texts, so they are
        // erased first. Otherwise it would go on from the last case's 31 instead of 30.
        engine::Preferences::Inst().DeleteAll();
        LocalStorage::ClearUploadData();
        GameData::Inst().SetUploadVersion(1);
        SignIn();
        Player::Inst().Init();
        Player::Inst().AddDiamond(1, false);
        const size_t before = service.Count();
        UploadAnsweredWith(c.answer);

        ASSERT_EQ(service.Count() - before, c.sends);
        // Looks at the last request, which for the "newer" case is the second send, made after the
        // copy was restored.
        EXPECT_EQ(service.Request(service.Count() - 1).Data()["currentDiamondsCount"], "31");
        EXPECT_EQ(GameDataMgr::GetUploadData().has_value(), c.journalKept);
        if (c.journalKept) {
            EXPECT_EQ(LocalStorage::GetUploadData().at("currentDiamondsCount"), c.diamonds);
        }
        EXPECT_EQ(Stored("currentDiamondsCount"), c.diamonds);
        EXPECT_EQ(Player::Inst().DiamondCnt(), std::stoi(c.diamonds)) << "the wallet follows the local data";
        // The copy in the "newer" case carries this key, yet it must not end up in the local data.
        EXPECT_EQ(Stored("gm_switch_on"), "");
        EXPECT_EQ(GameData::Inst().uploadVersion, c.version);
        EXPECT_EQ(ViewOpen("AlertMessageView"), c.alert);
        if (c.alert) {
            EXPECT_NE(AlertText().find("logged in on other mobile phone"), std::string::npos);
        }
        // An alert left open would make the next case's check of the view wrong.
        UIMgr::Inst().CloseAllView();
        env.RunFrames(1);
    }
    EXPECT_EQ(reEnters, 0) << "only the alert's button restarts";
}

// The 5003 answer just opens the alert; signing out, clearing and asking for the restart follow
// from the button. The clearing spares the device's own "music" and takes the upload version back
// to 1.
TEST_F(GameDataControlTest, TheOtherDeviceAlertSignsOutClearsAndAsksForARestart) {
    SignIn();
    LocalStorage::SetInt("currentDiamondsCount", 77);
    LocalStorage::SetString("music", std::string("0"));
    // Records the flag of each event, so the comparison below also proves that exactly one was
    // sent, with isReEnter set.
    std::vector<bool> changes;
    engine::EventBus::Inst().Register<GameDataChangeEvent>(
        this, [&](const GameDataChangeEvent& e) { changes.push_back(e.isReEnter); });
    UploadAnsweredWith(ScriptedService::Upload(5003));
    ASSERT_TRUE(ViewOpen("AlertMessageView"));
    EXPECT_EQ(gui::TestDriver::Find("AlertMessageView/closeBtn"), nullptr) << "the user can only confirm";

    ASSERT_TRUE(gui::TestDriver::Tap("AlertMessageView/confirmBtn"));
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_EQ(reEnters, 1);
    EXPECT_FALSE(GameData::Inst().accountData);
    EXPECT_TRUE(GameData::Inst().token.empty());
    EXPECT_EQ(Stored("currentDiamondsCount"), "");
    EXPECT_EQ(Stored("music"), "0");
    EXPECT_EQ(Stored("uploadVersion"), "1");
}

// Three upload events lead to two requests. The first carries k as "1"; the two events during it
// set one flag, and the single follow-up takes the journal as it is then, with k as "2".
TEST_F(GameDataControlTest, RequestsDuringAnUploadFoldIntoOneFollowUp) {
    engine::Scene::Create("GameDataUploader")->AddComponent<GameDataUploader>();
    // Lets the new component go through a frame before the first event is sent to it.
    env.RunFrames(1);
    SignIn();
    LocalStorage::SetInt("k", 1);
    service.HoldNext();
    engine::EventBus::Inst().Send(UploadGameDataEvent{});
    ASSERT_TRUE(PumpUntil([this] { return service.Holding(); }));
    LocalStorage::SetInt("k", 2);
    engine::EventBus::Inst().Send(UploadGameDataEvent{});
    engine::EventBus::Inst().Send(UploadGameDataEvent{});
    EXPECT_TRUE(GameDataControl::isNeedUpload);
    service.Release();
    ASSERT_TRUE(PumpUntil([this] { return service.Count() == 2 && AnswerArrived(); }));
    // A third upload, if one had been lined up, would get the chance to start in these frames.
    env.RunFrames(5);
    EXPECT_EQ(service.Count(), 2u);
    EXPECT_EQ(service.Request(1).Data(), (nlohmann::json{{"k", "2"}}));
    EXPECT_FALSE(GameDataMgr::GetUploadData());
}

// Covers two triggers, the 30 s timer and the pause event, and the case where the timer finds
// nothing to send.
TEST_F(GameDataControlTest, TheUploaderSendsOnItsTimerAndWhenTheAppGoesToTheBackground) {
    engine::Scene::Create("GameDataUploader")->AddComponent<GameDataUploader>();
    env.RunFrames(1);
    SignIn();
    LocalStorage::SetInt("timed", 1);
    // 29 s stays just below the interval and the further 1.1 s passes it, at 30.1 s. The small
    // excess keeps the check clear of rounding in the frame times.
    env.RunSeconds(29);
    EXPECT_EQ(service.Count(), 0u);
    env.RunSeconds(1.1);
    ASSERT_TRUE(PumpUntil([this] { return service.Count() == 1 && AnswerArrived(); }));

    LocalStorage::SetInt("paused", 1);
    // No time is run before this event, so the second upload comes from the pause and not from the
    // timer.
    engine::EventBus::Inst().Send(OnAppPauseEvent{});
    ASSERT_TRUE(PumpUntil([this] { return service.Count() == 2 && AnswerArrived(); }));
    EXPECT_EQ(service.Request(1).Data(), (nlohmann::json{{"paused", "1"}}));

    // Nothing journaled: the timer sends nothing.
    env.RunSeconds(31);
    env.RunFrames(3);
    // The 31 s are longer than one interval, so the timer has come round at least once with an
    // empty journal.
    EXPECT_EQ(service.Count(), 2u);
}

// Without a token an upload ends in its failure callback with an empty message, while a probe
// reports the device as free. Both callbacks come in the next frame, so a caller can finish its
// own work before they run.
TEST_F(GameDataControlTest, WithoutAServiceTokenNothingIsSentAndTheCallbacksRunLater) {
    LocalStorage::SetInt("k", 1);
    int failures = 0;
    std::optional<bool> probe;
    GameDataControl::UploadData(
        GameDataMgr::GetUploadData().value_or(""), nullptr,
        [&](const std::string& message) {
            EXPECT_EQ(message, "");
            ++failures;
        },
        true);
    GameDataControl::CheckIsLoginInOtherDevice([&](bool free) { probe = free; }, nullptr, true);
    EXPECT_EQ(failures, 0) << "never inside the call";
    // Tests whether the optional holds a value at all, not what the value is; the check after the
    // frame compares with `true` itself.
    EXPECT_FALSE(probe);
    env.RunFrames(1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(probe, std::optional<bool>(true));
    EXPECT_EQ(service.Count(), 0u);
    EXPECT_FALSE(ViewOpen("LoadingWaitView"));
    // An upload that was not sent must not use up a version number.
    EXPECT_EQ(GameData::Inst().uploadVersion, 1);
}

// A probe asks whether the account is in use elsewhere and must leave no trace: no version step,
// no restore, even when a 5005 answer brings a copy at version 99. With 5003 the callback gets
// false in both modes, and showWait decides whether the user sees the alert.
TEST_F(GameDataControlTest, TheProbeSendsAnEmptyObjectAndOnlyTheVisibleOneAlerts) {
    struct Case {
        const char* name;
        int code;
        bool showWait;
        bool free, alert;
    } cases[] = {
        {"visible, free", 0, true, true, false},
        {"visible, newer data changes nothing", 5005, true, true, false},
        {"visible, other device", 5003, true, false, true},
        {"silent, other device", 5003, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignIn();
        const size_t before = service.Count();
        const int64_t version = GameData::Inst().uploadVersion;
        // Keeps the probe unanswered long enough to look at the waiting view, which must be open
        // during the request and gone after it.
        service.HoldNext();
        service.Queue(ScriptedService::Upload(c.code, engine::Base64Encode(R"({"x":"1"})"), 99));
        std::optional<bool> free;
        GameDataControl::CheckIsLoginInOtherDevice([&](bool f) { free = f; }, nullptr, c.showWait);
        ASSERT_TRUE(PumpUntil([this] { return service.Holding(); }));
        EXPECT_EQ(ViewOpen("LoadingWaitView"), c.showWait);
        service.Release();
        ASSERT_TRUE(PumpUntil([&] { return free.has_value(); }));
        env.RunFrames(1);
        EXPECT_EQ(*free, c.free);
        EXPECT_FALSE(ViewOpen("LoadingWaitView"));
        EXPECT_EQ(ViewOpen("AlertMessageView"), c.alert);
        EXPECT_EQ(service.Request(before).Data(), nlohmann::json::object());
        // An upload would send version + 1 here; the probe sends the current one.
        EXPECT_EQ(service.Request(before).Body()["dataVersion"], version);
        EXPECT_EQ(GameData::Inst().uploadVersion, version)
            << "a probe writes nothing, so it keeps the version";
        EXPECT_EQ(Stored("x"), "") << "a probe restores nothing";
        UIMgr::Inst().CloseAllView();
        env.RunFrames(1);
    }
}

TEST_F(GameDataControlTest, TheResumeProbeIsSilent) {
    engine::Scene::Create("GameDataUploader")->AddComponent<GameDataUploader>();
    env.RunFrames(1);
    SignIn();
    service.Queue(ScriptedService::Upload(5003));
    engine::EventBus::Inst().Send(OnAppResumeEvent{});
    EXPECT_FALSE(ViewOpen("LoadingWaitView"));
    ASSERT_TRUE(PumpUntil([this] { return service.Count() == 1; }));
    env.RunSeconds(0.5);
    // A condition that is never true turns PumpUntil into a fixed wait. The event offers no
    // callback to wait for, so the test gives the answer time to arrive before it checks that
    // nothing happened.
    PumpUntil([] { return false; }, 0.2);
    EXPECT_FALSE(ViewOpen("AlertMessageView"));
    EXPECT_FALSE(ViewOpen("LoadingWaitView"));
    EXPECT_TRUE(GameData::Inst().accountData) << "a silent 5003 changes nothing";
}

// One request runs at a time and the others keep their order. Starting from version 7, the change
// goes up as 8, the probe repeats 8, and the full upload goes up as 9.
TEST_F(GameDataControlTest, EveryRequestWaitsItsTurnSoTheProbeNeverOvertakesAnUpload) {
    SignIn();
    GameData::Inst().SetUploadVersion(7);
    LocalStorage::SetInt("currentDiamondsCount", 135);
    service.HoldNext();
    GameDataControl::UploadChangeData();
    ASSERT_TRUE(PumpUntil([this] { return service.Holding(); }));
    std::optional<bool> free;
    GameDataControl::CheckIsLoginInOtherDevice([&](bool f) { free = f; }, nullptr, false);
    bool allDone = false;
    GameDataControl::UploadAllUserData([&](const ::UploadData&) { allDone = true; }, nullptr, false);
    // The running upload is not counted, just the probe and the full upload behind it.
    EXPECT_EQ(GameDataControl::QueuedCount(), 2u);
    PumpUntil([] { return false; }, 0.3);
    EXPECT_EQ(service.Count(), 1u) << "nothing goes out while the upload waits for its answer";

    service.Release();
    // The full upload was asked for last, so its callback means that all three requests are done.
    ASSERT_TRUE(PumpUntil([&] { return allDone; })) << env.Log().Dump();
    ASSERT_EQ(service.Count(), 3u);
    EXPECT_EQ(service.Request(0).Data(), (nlohmann::json{{"currentDiamondsCount", "135"}}));
    EXPECT_EQ(service.Request(0).Body()["dataVersion"], 8);
    EXPECT_EQ(service.Request(1).Data(), nlohmann::json::object());
    EXPECT_EQ(service.Request(1).Body()["dataVersion"], 8) << "the probe raises nothing";
    EXPECT_EQ(service.Request(2).Body()["dataVersion"], 9);
    EXPECT_EQ(free, std::optional<bool>(true));
    EXPECT_EQ(GameDataControl::QueuedCount(), 0u);
}

// The session can change while an answer is on its way: a new token, another account id, or no
// account at all. Handling the answer then would touch the wrong account's data, so each case must
// end in the failure callback with the journal, the stored text and the views as they were.
TEST_F(GameDataControlTest, AnAnswerForASessionThatIsNoLongerSignedInChangesNothing) {
    const std::string newer = engine::Base64Encode(R"({"currentDiamondsCount":"35"})");
    struct Case {
        const char* name;
        std::string answer;
        // Runs while the service holds the request, so the session changes after sending and
        // before the answer.
        std::function<void()> meanwhile;
    } cases[] = {
        {"stored, after a new sign-in", ScriptedService::Upload(0),
         [] { GameData::Inst().token = "new-token"; }},
        {"newer, after a switch to another account of the provider", ScriptedService::Upload(5005, newer, 40),
         [] { GameData::Inst().accountData->id = "fb-2"; }},
        {"other device, after a sign-out", ScriptedService::Upload(5003),
         [] {
             GameData::Inst().token.clear();
             GameData::Inst().accountData.reset();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalStorage::ClearUploadData();
        // Restores the session that the case before changed or removed.
        SignIn();
        GameData::Inst().SetUploadVersion(3);
        LocalStorage::SetInt("currentDiamondsCount", 135);
        const size_t before = service.Count();
        service.HoldNext();
        service.Queue(c.answer);
        // An optional, so that a callback with an empty message can be told from one that has not
        // run.
        std::optional<std::string> failure;
        GameDataControl::UploadData(
            GameDataMgr::GetUploadData().value_or(""), nullptr, [&](const std::string& m) { failure = m; },
            true);
        ASSERT_TRUE(PumpUntil([this] { return service.Holding(); }));
        c.meanwhile();
        service.Release();
        ASSERT_TRUE(PumpUntil([&] { return failure.has_value(); }));
        env.RunFrames(2);

        EXPECT_EQ(service.Count() - before, 1u) << "nothing is sent again";
        EXPECT_EQ(LocalStorage::GetUploadData().at("currentDiamondsCount"), "135") << "the journal stays";
        EXPECT_EQ(Stored("currentDiamondsCount"), "135") << "no copy is restored";
        // Sending raised the version from 3 to 4, and there it stays; the 40 in the "newer" answer
        // is not taken over.
        EXPECT_EQ(GameData::Inst().uploadVersion, 4);
        EXPECT_FALSE(ViewOpen("AlertMessageView"));
        EXPECT_TRUE(env.Log().Contains("no longer signed in"));
    }
}

// Each "newer" answer restores a copy with 35 diamonds, puts the journaled 130 (30 at the start
// plus 100) back on top and sends again. The limit keeps this from going on for as long as the
// service gives that answer.
TEST_F(GameDataControlTest, AServiceThatKeepsAnsweringNewerGetsABoundedNumberOfSendsAndTheChangeStays) {
    SignIn();
    Player::Inst().Init();
    Player::Inst().AddDiamond(100, false);
    const std::string older = engine::Base64Encode(R"({"currentDiamondsCount":"35"})");
    // One answer more than the limit is queued, so a send too many would also be told "newer" and
    // show up in the count.
    for (int i = 0; i < GameDataControl::MAX_SENDS_PER_REQUEST + 1; ++i)
        service.Queue(ScriptedService::Upload(5005, older, 10 + i));
    GameDataControl::UploadChangeData();
    ASSERT_TRUE(PumpUntil([this] { return AnswerArrived(); }));
    env.RunFrames(2);

    EXPECT_EQ(service.Count(), static_cast<size_t>(GameDataControl::MAX_SENDS_PER_REQUEST));
    for (size_t i = 0; i < service.Count(); ++i)
        EXPECT_EQ(service.Request(i).Data()["currentDiamondsCount"], "130") << i;
    EXPECT_EQ(Player::Inst().DiamondCnt(), 130);
    // Giving up must not drop the change: it stays journaled for a later upload.
    EXPECT_EQ(LocalStorage::GetUploadData().at("currentDiamondsCount"), "130");
}

// A switch of accounts erases the local data, so the old account's changes have to be sent first.
// The callback stands for that clearing and must wait for the answer, not just for the sending.
TEST_F(GameDataControlTest, PendingChangesOfTheOldAccountGoUpBeforeASwitchClearsThem) {
    SignIn();
    LocalStorage::SetInt("currentDiamondsCount", 64);
    bool cleared = false;
    service.HoldNext();
    GameDataControl::UploadPendingThen([&] { cleared = true; });
    ASSERT_TRUE(PumpUntil([this] { return service.Holding(); }));
    EXPECT_FALSE(cleared) << "the switch waits for the upload";
    service.Release();
    ASSERT_TRUE(PumpUntil([&] { return cleared; }));
    EXPECT_EQ(service.Request(0).Data(), (nlohmann::json{{"currentDiamondsCount", "64"}}));

    // Nothing pending, or nobody signed in: on at once.
    bool again = false;
    // The stored answer emptied the journal, so this time the callback runs inside the call,
    // without a frame or a request.
    GameDataControl::UploadPendingThen([&] { again = true; });
    EXPECT_TRUE(again);
    EXPECT_EQ(service.Count(), 1u);
}

}  // namespace
}  // namespace accounttest
