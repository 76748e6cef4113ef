// The service clock's offset and the check-in lists set through the control route.
#include <chrono>

#include "ServiceFixture.h"

namespace devservice::test {
namespace {

using nlohmann::json;

class ClockAndCheckInTest : public ServiceTest {
protected:
    json Missions() { return GetJson("/brindle/mission/list?" + BaseQuery("c"))["data"]; }
    json Home() { return GetJson("/brindle/novel/v2/homepage?newUser=0&" + BaseQuery("c"))["data"]; }
    static long long Now() {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

TEST_F(ClockAndCheckInTest, TheClockOffsetMovesEveryServiceTimeTheAnswersCarry) {
    const long long day = 86400;
    EXPECT_NEAR(Missions()["unixTime"].get<double>() / 1000, Now(), 5);
    ASSERT_EQ(PostJson("/__control/clock", R"({"offsetSeconds":86400})")["errno"], 0);
    EXPECT_NEAR(Missions()["unixTime"].get<double>() / 1000, Now() + day, 5);
    EXPECT_NEAR(Home()["unixTime"].get<double>(), Now() + day, 5);
    ASSERT_EQ(PostJson("/__control/clock", R"({"offsetSeconds":-3600})")["errno"], 0);
    EXPECT_NEAR(Home()["unixTime"].get<double>(), Now() - 3600, 5);
    for (const char* bad : {"", "{}", R"({"offsetSeconds":"1"})", R"({"offsetSeconds":1.5})"})
        EXPECT_NE(PostJson("/__control/clock", bad)["errno"], 0) << bad;

    ServiceOptions options;
    options.clockOffsetSeconds = 2 * day;
    StartService(options);
    EXPECT_NEAR(Home()["unixTime"].get<double>(), Now() + 2 * day, 5) << "given from the start";
}

// The check-in dialog's cells for days 1 to 6 show one sum and the icons of
// the currencies given, so a day giving both would read "+6" for 5 and 1.
TEST_F(ClockAndCheckInTest, TheSampleCheckInDaysOneToSixGiveOneCurrencyAndDaySevenBoth) {
    const json days = Missions()["mission"];
    ASSERT_EQ(days.size(), 7u);
    for (int d = 0; d < 6; ++d) {
        const int diamonds = days[d]["diamondCount"], tickets = days[d]["ticketCount"];
        EXPECT_TRUE((diamonds > 0) != (tickets > 0))
            << "day " << d + 1 << ": " << diamonds << " diamonds, " << tickets << " tickets";
    }
    EXPECT_GT(days[6]["diamondCount"].get<int>(), 0);
    EXPECT_GT(days[6]["ticketCount"].get<int>(), 0);
}

TEST_F(ClockAndCheckInTest, TheCheckInListsSetThroughTheControlRouteAreServedAsGiven) {
    const json before = Missions();
    ASSERT_EQ(before["mission"].size(), 7u);
    ASSERT_EQ(before["continuousMission"].size(), 4u);
    const json days = json::array({{{"diamondCount", 1}, {"ticketCount", 0}, {"imageUrl", ""}},
                                   {{"diamondCount", 2}, {"ticketCount", 1}, {"imageUrl", ""}}});
    ASSERT_EQ(PostJson("/__control/checkin", json{{"mission", days}}.dump())["errno"], 0);
    const json after = Missions();
    EXPECT_EQ(after["mission"].size(), 2u) << "a short list, as a faulty service might send";
    EXPECT_EQ(after["mission"][1]["diamondCount"], 2);
    EXPECT_EQ(after["continuousMission"], before["continuousMission"]);
    EXPECT_EQ(after["missionUpdateTime"], before["missionUpdateTime"]);

    const json milestones =
        json::array({{{"day", 2}, {"diamondCount", 5}, {"ticketCount", 0}, {"imageUrl", ""}}});
    ASSERT_EQ(PostJson("/__control/checkin",
                       json{{"missionUpdateTime", 7}, {"continuousMission", milestones}}.dump())["errno"],
              0);
    EXPECT_EQ(Missions()["missionUpdateTime"], 7);
    EXPECT_EQ(Missions()["continuousMission"].size(), 1u);
    for (const char* bad :
         {"{}", R"({"mission":{}})", R"({"missionUpdateTime":"7"})", R"({"continuousMission":3})"})
        EXPECT_NE(PostJson("/__control/checkin", bad)["errno"], 0) << bad;
    EXPECT_EQ(Missions()["mission"].size(), 2u) << "a refused body changes nothing";
}

}  // namespace
}  // namespace devservice::test
