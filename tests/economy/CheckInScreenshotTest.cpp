// The check-in dialog on day 3 with two days taken, and the reward dialog of
// a claimable achievement over the achievement screen, drawn offscreen at the
// design size. Each picture must show its main objects where the layout puts
// them. QM_SCREENSHOT_DIR, when set, keeps a copy of each.
#include <gtest/gtest.h>

#include <filesystem>

#include "AchievementSamples.h"
#include "CheckInService.h"
#include "EconomyScreenshotFixture.h"
#include "economy/AchievementMgr.h"
#include "economy/AchievementMyViewItemCom.h"
#include "economy/CheckInMgr.h"
#include "economy/ContinueCheckInRewardGetView.h"
#include "economy/DailyCheckInView.h"
#include "gui/GLoader.h"
#include "gui/GRoot.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPackage.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "support/PumpUntil.h"
#include "ui/CommonLoadUtil.h"

namespace economytest {
namespace {

namespace fs = std::filesystem;

// The service is a member, so it's built before SetUp and destroyed after TearDown: its server
// answers for as long as the managers may ask. In the Count calls the first four numbers are a box
// as x, y, width and height, followed by the colour and how far a pixel may differ from it. The
// bounds lie well below the area of the box, so text, icons and smoothed edges may cover part of
// it.
class CheckInScreenshotTest : public EconomyScreenshotFixture {
protected:
    void SetUp() override {
        EconomyScreenshotFixture::SetUp();
        // The copies go into the test's own assets folder, so the base set-up must have run. A
        // recursive fs::copy throws when a file already exists there, so each package is copied
        // once per test.
        for (const char* package : {"CheckIn", "Home"})
            fs::copy(engine::AssetsDir() + "/ui/" + package, assets.Path() + "/ui/" + package,
                     fs::copy_options::recursive);
        CheckInMgr::Inst().Init();
        AchievementMgr::Inst().Init();
    }
    void TearDown() override {
        // The objects hang on the shared GRoot, so they're detached before the base tear-down;
        // otherwise the root would still hold a reference after the list is cleared.
        for (auto& object : extras) object->RemoveFromParent();
        extras.clear();
        EconomyScreenshotFixture::TearDown();
    }
    void Backdrop() {
        gui::UIPackage::AddPackage("Economy");
        auto loader = gui::UIObjectFactory::NewObject("loader");
        loader->SetSize(750, 1334);
        auto* l = static_cast<gui::GLoader*>(loader.get());
        // Fills the whole 750 by 1334 area and crops what sticks out, so no empty border shows up
        // in the picture.
        l->SetFill(gui::FillType::ScaleNoBorder);
        l->SetUrl("ui://Economy/book_cover");
        // Index 0 puts the cover behind whatever the root already holds and behind dialogs opened
        // later.
        gui::GRoot::Inst().AddChildAt(loader, 0);
        extras.push_back(loader);
    }
    // The test's clock gives seconds with a fraction; multiplying before the cast keeps the
    // milliseconds, and only what is below one millisecond is cut off.
    int64_t NowMs() { return static_cast<int64_t>(env.Clock().UnixSecondsPrecise() * 1000); }

    static constexpr Pixel AMBER{246, 160, 40};
    static constexpr Pixel GREEN{76, 196, 120};
    static constexpr Pixel PLUM{120, 64, 180};

    CheckInService service;
    // Objects a test adds to the root itself. Each must be pushed here, as TearDown detaches only
    // these; dialogs opened through UIMgr don't belong in it.
    std::vector<std::shared_ptr<gui::GObject>> extras;
};

TEST_F(CheckInScreenshotTest, TheCheckInOnDayThreeShowsTakenDaysTodayTheBarAndTheButtons) {
    Backdrop();
    const int64_t day = CheckInMgr::DAY_MILLIS;
    // Equal to the stamp SetCheckIn sends by default, so the stored progress and the served list
    // carry the same update time.
    LocalStorage::SetLongInt(LocalStorageKeys::missionDailyCheckinUpdateTime, 1);
    // A start two days before now makes today the third day. The days taken, the streak of 2 and
    // the last take one day ago must all tell the same story.
    LocalStorage::SetLongInt(LocalStorageKeys::missionDailyCheckinStartTime, NowMs() - 2 * day);
    for (int d : {1, 2}) LocalStorage::SetBool(LocalStorageKeys::GetMissionDailyCheckinReceivedKey(d), true);
    LocalStorage::SetInt(LocalStorageKeys::MISSION_DAILY_CHECKIN_CONTINUE_COUNT, 2);
    LocalStorage::SetLongInt(LocalStorageKeys::MISSION_DAILY_LAST_CHECKIN_DATE_TIME, NowMs() - day);
    service.SetCheckIn(NowMs());
    CheckInMgr::MissionList list;
    CheckInMgr::Inst().FetchDailyCheckinMissions([&](CheckInMgr::MissionList l) { list = l; });
    // The answer comes over HTTP after the call has returned, so the test pumps until the callback
    // has filled the list.
    ASSERT_TRUE(qmtest::PumpUntil([&] { return list != nullptr; }));
    gui::UIPanel* panel = UIMgr::Inst().OpenView(DailyCheckInView::VIEW_NAME);
    ASSERT_NE(panel, nullptr);
    // The dialog is opened first and given its list afterwards, because the component exists only
    // once the panel has been created.
    panel->Owner().GetComponent<DailyCheckInView>()->InitData(list);
    env.RunSeconds(1.0);
    Shoot("daily_check_in_day3");
    // The box has 630 * 96 = 60480 pixels; asking for 40000 leaves room for the white title, which
    // the next check looks for inside the same header.
    EXPECT_GT(Count(60, 160, 630, 96, LILAC, 30), 40000) << "the header";
    EXPECT_GT(Count(190, 180, 370, 56, WHITE, 30), 2000) << "DAILY CHECK-IN";
    // The cells of a row are 211 pixels apart: day 1's mark is looked for at x 116, day 2's at
    // 327, and day 3's icon near 538.
    EXPECT_GT(Count(116, 370, 96, 96, GREEN, 50), 3000) << "day 1's taken mark";
    EXPECT_GT(Count(327, 370, 96, 96, GREEN, 50), 3000) << "day 2's taken mark";
    // Only a thin frame is amber, so 1500 of the box's 38416 pixels are enough.
    EXPECT_GT(Count(488, 320, 196, 196, AMBER, 40), 1500) << "today's frame on day 3";
    EXPECT_GT(Count(540, 370, 96, 96, {90, 200, 250}, 70), 800) << "day 3's diamond, not dimmed";
    EXPECT_GT(Count(66, 740, 618, 150, {243, 236, 252}, 20), 40000) << "day 7's cell";
    // Two days of 28 fill just a small part of the bar, so only a slice 30 pixels wide at its left
    // end is examined.
    EXPECT_GT(Count(105, 960, 30, 24, AMBER, 40), 150) << "the bar's filled start";
    EXPECT_GT(Count(80, 1136, 280, 88, LILAC, 30), 15000) << "CLAIM";
    EXPECT_GT(Count(390, 1136, 280, 88, GOLD, 40), 15000) << "CLAIM x2";
    EXPECT_GT(Count(445, 904, 200, 36, PLUM, 60), 100) << "2/28";
}

TEST_F(CheckInScreenshotTest, AClaimableAchievementsDialogShowsItsCellTextBarAndButton) {
    gui::UIPackage::AddPackage("Home");
    service.SetAchievements(SampleAchievements());
    // The progress is sent before the list is fetched, and the claim further down only after the
    // list has arrived.
    engine::EventBus::Inst().Send(UpdateAchievementDataEvent{AchievementType::Read_Chapter, 7});
    bool done = false;
    AchievementMgr::Inst().FetchAchievementList([&](const AchievementMgr::DataList&) { done = true; });
    // Only the arrival matters here, so the callback sets a flag and leaves the list to the
    // manager.
    ASSERT_TRUE(qmtest::PumpUntil([&] { return done; }));
    engine::EventBus::Inst().Send(ReceiveAchievementDataEvent{AchievementType::Read_Chapter, 1});
    ASSERT_TRUE(UIMgr::Inst().OpenView(AchievementMgr::VIEW_NAME));
    env.RunSeconds(0.6);
    Shoot("achievement_view");
    EXPECT_GT(Count(0, 0, 750, 150, LILAC, 60), 30000) << "the top bar";
    EXPECT_GT(Count(30, 190, 690, 150, {42, 27, 72}, 20), 50000) << "the first cell";
    // The same box is counted twice: for the white of the pill, then for the amber of its frame
    // and text. A pill without its text can't pass on white alone.
    EXPECT_GT(Count(500, 260, 170, 60, WHITE, 20), 4000) << "the first cell's claim pill";
    EXPECT_GT(Count(500, 260, 170, 60, AMBER, 40), 800) << "its frame and text";
    EXPECT_GT(Count(520, 208, 60, 40, AMBER, 40), 60) << "the amount beside the diamond";
    EXPECT_GT(Count(150, 272, 80, 40, {185, 169, 214}, 30), 60) << "\"Stages\" before 1/3";

    const AchievementData* bookworm = AchievementMgr::Inst().Find(6);
    // Find may give null and the next line dereferences the result, so the test must stop here if
    // the achievement is missing.
    ASSERT_NE(bookworm, nullptr);
    AchievementMgr::Inst().OpenAchievementRewardView(*bookworm);
    // The achievement screen stays open underneath; the wait lets the reward dialog finish opening
    // over it before the picture is taken.
    env.RunSeconds(0.6);
    Shoot("achievement_reward");
    EXPECT_GT(Count(60, 290, 630, 100, WHITE, 20), 40000) << "the panel";
    EXPECT_GT(Count(200, 330, 350, 50, PLUM, 60), 500) << "Bookworm";
    EXPECT_GT(Count(84, 412, 582, 130, {42, 27, 72}, 25), 30000) << "the cell";
    EXPECT_GT(Count(100, 580, 550, 90, INK, 60), 300) << "the stage's text";
    EXPECT_GT(Count(115, 710, 520, 34, LILAC, 30), 4000) << "the bar, more than full";
    EXPECT_GT(Count(195, 820, 360, 96, LILAC, 30), 20000) << "CLAIM, enabled";
}

// Badges from the picture cache; a claim re-sorts the screen, so its cells are
// refilled with other pictures: each badge stays in its box left of its title.
TEST_F(CheckInScreenshotTest, AfterAClaimEveryBadgeStaysInItsBoxBesideItsTitle) {
    gui::UIPackage::AddPackage("Home");
    nlohmann::json list = SampleAchievements();
    for (auto& a : list) {
        // The address serves only as a key: the picture is put into the cache under it before the
        // screen is opened, so nothing has to be downloaded.
        const std::string url =
            "http://127.0.0.1:9/icons/badge_" + std::to_string(a["id"].get<int>()) + ".png";
        // The loop variable is a reference, so this changes the list that is handed to the service
        // below.
        a["iconUrl"] = url;
        // The cache folder may not exist yet, and copy_file doesn't create it.
        fs::create_directories(fs::path(CommonLoadUtil::CacheFileOf(url)).parent_path());
        // Pictures larger than the box (160 pixels): they must be scaled into it.
        fs::copy_file(engine::AssetsDir() + (a["id"].get<int>() % 2 ? "/ui/CheckIn/icon_diamond_big.png"
                                                                    : "/ui/CheckIn/icon_ticket_big.png"),
                      CommonLoadUtil::CacheFileOf(url), fs::copy_options::overwrite_existing);
    }
    service.SetAchievements(list);
    engine::EventBus::Inst().Send(UpdateAchievementDataEvent{AchievementType::Read_Chapter, 7});
    bool done = false;
    AchievementMgr::Inst().FetchAchievementList([&](const AchievementMgr::DataList&) { done = true; });
    ASSERT_TRUE(qmtest::PumpUntil([&] { return done; }));
    ASSERT_TRUE(UIMgr::Inst().OpenView(AchievementMgr::VIEW_NAME));
    env.RunSeconds(0.6);
    // Claimed twice: the list's order changes and the cells take other achievements.
    engine::EventBus::Inst().Send(ReceiveAchievementDataEvent{AchievementType::Read_Chapter, 1});
    engine::EventBus::Inst().Send(ReceiveAchievementDataEvent{AchievementType::Read_Chapter, 1});
    env.RunSeconds(0.6);
    Shoot("achievement_view_after_claim");
    // Rows are 170 pixels apart: row 0 starts at 190 and row 5 at 1040, so the last badge ends at
    // 1040 + 23 + 104 = 1167, still inside the picture's height of 1334.
    for (int row = 0; row < 6; ++row) {
        const int top = 190 + row * 170;
        // The badge fills its 104-pixel box at (54, top + 23) and nothing of it reaches the title.
        EXPECT_GT(shot.Colours(54, top + 23, 104, 104, 2), 6) << "row " << row << ": the badge";
        // The badge box ends at x 158 and this strip begins at 160. The two colours are those of
        // the diamond and the ticket used as badges, so pixels of either here come from a picture
        // drawn too large. A few are tolerated.
        EXPECT_LT(Count(160, top + 100, 20, 40, {90, 200, 250}, 50) + Count(160, top + 100, 20, 40, GOLD, 50),
                  10)
            << "row " << row << ": the badge spills over its title";
    }
}

TEST_F(CheckInScreenshotTest, TheMilestoneRewardShowsBothAmountsTheTurningStarAndTwoButtons) {
    Backdrop();
    service.SetCheckIn(NowMs());
    CheckInMgr::MissionList list;
    CheckInMgr::Inst().FetchDailyCheckinMissions([&](CheckInMgr::MissionList l) { list = l; });
    ASSERT_TRUE(qmtest::PumpUntil([&] { return list != nullptr; }));
    // Opens the reward directly with milestone index 0, 10 diamonds and 1 ticket, so no streak has
    // to be prepared.
    CheckInMgr::Inst().OpenContinueCheckInRewardGetView(0, 10, 1);
    // Longer than the other waits, because the star appears only after 0.3 seconds.
    env.RunSeconds(1.2);
    Shoot("continue_check_in_reward");
    // The two icon boxes meet at x 375, so a picture with only one icon in the middle would put
    // the wrong colour in each half.
    EXPECT_GT(Count(175, 460, 200, 200, {90, 200, 250}, 70), 4000) << "the diamond";
    EXPECT_GT(Count(375, 460, 200, 200, GOLD, 50), 6000) << "the ticket";
    EXPECT_GT(Count(150, 690, 250, 50, WHITE, 30), 300) << "+10";
    EXPECT_GT(Count(350, 690, 250, 50, WHITE, 30), 150) << "+1";
    EXPECT_GT(Count(150, 250, 450, 50, GOLD, 60), 800) << "the title";
    EXPECT_GT(Count(175, 880, 400, 96, GOLD, 40), 20000) << "CLAIM x2";
    EXPECT_GT(Count(175, 1000, 400, 96, LILAC, 30), 20000) << "CLAIM";
}

TEST_F(CheckInScreenshotTest, MyPagesAchievementStripShowsItsTitleCellsAndRedPoint) {
    gui::UIPackage::AddPackage("Home");
    auto page = gui::UIObjectFactory::NewObject("graph");
    page->SetSize(750, 1334);
    page->SetColor(gui::Color::FromHex("#1A1030"));
    // The dark page is added before the strip and therefore lies behind it.
    gui::GRoot::Inst().AddChild(page);
    extras.push_back(page);
    service.SetAchievements(SampleAchievements());
    engine::EventBus::Inst().Send(UpdateAchievementDataEvent{AchievementType::Read_Chapter, 1});
    auto strip = gui::UIPackage::CreateObject("Home", "AchievementMyViewItem");
    auto* com = dynamic_cast<AchievementMyViewItemCom*>(strip.get());
    // The package creates the object by name; the cast gives null if it wasn't built as this
    // class, and the test stops before using it.
    ASSERT_NE(com, nullptr);
    strip->SetXY(20, 500);
    gui::GRoot::Inst().AddChild(strip);
    extras.push_back(strip);
    com->InitView();
    // InitView returns before the achievements have arrived. The content becoming visible is the
    // sign that the strip has been filled.
    ASSERT_TRUE(qmtest::PumpUntil([&] { return com->content->Visible(); }));
    env.RunSeconds(0.2);
    Shoot("achievement_strip");
    EXPECT_GT(Count(20, 500, 710, 270, {34, 22, 60}, 12), 30000) << "the strip";
    EXPECT_GT(Count(50, 516, 200, 56, {255, 244, 232}, 40), 500) << "Achievements";
    // The point is small: its box has 24 * 24 = 576 pixels, of which 150 must be red.
    EXPECT_GT(Count(316, 522, 24, 24, {240, 70, 90}, 40), 150) << "the red point";
    EXPECT_GT(Count(30, 600, 690, 150, {42, 27, 72}, 12), 40000) << "the first cell";
    EXPECT_GT(Count(530, 645, 170, 60, WHITE, 20), 4000) << "its claim pill";
}

}  // namespace
}  // namespace economytest
