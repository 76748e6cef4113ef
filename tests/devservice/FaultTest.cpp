// Faults set through the control route or by flag take effect on the next requests.
#include "ServiceFixture.h"

namespace devservice::test {
namespace {

using nlohmann::json;

class FaultTest : public ServiceTest {
protected:
    json Control(const std::string& method, const std::string& path, const std::string& body = "") {
        auto client = Client();
        httplib::Result res = method == "POST"     ? client.Post(path.c_str(), body, "application/json")
                              : method == "DELETE" ? client.Delete(path.c_str())
                                                   : client.Get(path.c_str());
        if (!res) return nullptr;
        return json::parse(res->body, nullptr, false);
    }
    httplib::Result Get(const std::string& path) {
        auto client = Client();
        return client.Get(
            (path + (path.find('?') == std::string::npos ? "?" : "&") + BaseQuery("f")).c_str());
    }
};

TEST_F(FaultTest, FaultsSetThroughTheControlRouteTakeEffect) {
    struct Case {
        std::string name;
        json fault;
        std::string path;
        std::function<void(const httplib::Result&)> check;
    };
    const std::vector<Case> cases = {
        {"status",
         {{"path", "/brindle/forceupdate"}, {"status", 503}},
         "/brindle/forceupdate",
         [](const httplib::Result& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(r->status, 503);
         }},
        {"garbage body",
         {{"path", "/brindle/novel/v2/homepage"}, {"body", "garbage"}},
         "/brindle/novel/v2/homepage",
         [](const httplib::Result& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(r->status, 200);
             EXPECT_TRUE(json::parse(r->body, nullptr, false).is_discarded());
         }},
        {"wrong-typed body",
         {{"path", "/brindle/mission/list"}, {"body", "wrongType"}},
         "/brindle/mission/list",
         [](const httplib::Result& r) {
             ASSERT_TRUE(r);
             json j = json::parse(r->body);
             EXPECT_TRUE(j["errno"].is_string());
             EXPECT_TRUE(j["data"].is_array());
         }},
        {"empty body",
         {{"path", "/brindle/novel/achievement"}, {"body", "empty"}},
         "/brindle/novel/achievement",
         [](const httplib::Result& r) {
             ASSERT_TRUE(r);
             EXPECT_TRUE(r->body.empty());
         }},
        {"connection cut in a package",
         {{"path", "/files/packages/*"}, {"cutAfterBytes", 1000}},
         "/files/packages/story_101_config.zip",
         [](const httplib::Result& r) {
             EXPECT_TRUE(!r || r->body.size() <= 1000) << "the transfer stops after 1000 bytes";
         }},
        {"connection cut in an answer",
         {{"path", "/brindle/novel/getdetail"}, {"cutAfterBytes", 10}},
         "/brindle/novel/getdetail?id=101",
         [](const httplib::Result& r) { EXPECT_TRUE(!r || r->body.size() <= 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json set = Control("POST", "/__control/faults", c.fault.dump());
        ASSERT_EQ(set["errno"], 0) << set.dump();
        c.check(Get(c.path));
        Control("DELETE", "/__control/faults");
        auto normal = Get(c.path);
        ASSERT_TRUE(normal) << "cleared faults leave normal answers";
        EXPECT_EQ(normal->status, 200);
    }
}

TEST_F(FaultTest, AFaultForSomeRequestsEndsByItself) {
    ASSERT_EQ(Control("POST", "/__control/faults",
                      R"({"path":"/brindle/forceupdate","status":500,"times":2})")["errno"],
              0);
    std::vector<int> statuses;
    for (int i = 0; i < 3; ++i) statuses.push_back(Get("/brindle/forceupdate")->status);
    EXPECT_EQ(statuses, (std::vector<int>{500, 500, 200}));
    EXPECT_TRUE(Control("GET", "/__control/faults")["data"]["faults"].empty());
}

TEST_F(FaultTest, TheMostSpecificRuleApplies) {
    Control("POST", "/__control/faults",
            R"([{"path":"/brindle/*","status":502},{"path":"/brindle/forceupdate","status":418}])");
    EXPECT_EQ(Get("/brindle/forceupdate")->status, 418);
    EXPECT_EQ(Get("/brindle/novel/achievement")->status, 502);
    EXPECT_EQ(Get("/files/covers/101.png")->status, 200);
}

TEST_F(FaultTest, ForcedUpdateAndCheckInStampAreSetThroughTheControlRoute) {
    EXPECT_EQ(json::parse(Get("/brindle/forceupdate")->body)["data"]["forceUpdate"], 0);
    ASSERT_EQ(Control("POST", "/__control/forceupdate", R"({"forceUpdate":1})")["errno"], 0);
    EXPECT_EQ(json::parse(Get("/brindle/forceupdate")->body)["data"]["forceUpdate"], 1);

    ASSERT_EQ(Control("POST", "/__control/checkin", R"({"missionUpdateTime":42})")["errno"], 0);
    EXPECT_EQ(json::parse(Get("/brindle/mission/list")->body)["data"]["missionUpdateTime"], 42);
}

TEST_F(FaultTest, InvalidFaultsAreRefusedAndNothingIsSet) {
    for (const char* body :
         {"not json", R"({"path":"no-slash","status":500})", R"({"path":"/a","status":42})",
          R"({"path":"/a","body":"poison"})", R"({"path":"/a","status":"500"})",
          R"([{"path":"/a","status":500},{"path":"/b","times":0}])"}) {
        SCOPED_TRACE(body);
        EXPECT_NE(Control("POST", "/__control/faults", body)["errno"], 0);
    }
    EXPECT_TRUE(Control("GET", "/__control/faults")["data"]["faults"].empty());
}

TEST_F(FaultTest, FaultsAndForcedUpdateGivenAsFlagsApplyFromTheStart) {
    ServiceOptions options;
    options.forceUpdate = true;
    std::string error;
    auto rule = FaultTable::FromFlag("/brindle/novel/listbanner:status=500,times=1", &error);
    ASSERT_TRUE(rule) << error;
    options.faults.push_back(*rule);
    StartService(options);
    EXPECT_EQ(Get("/brindle/novel/listbanner?bannerType=1")->status, 500);
    EXPECT_EQ(Get("/brindle/novel/listbanner?bannerType=1")->status, 200);
    EXPECT_EQ(json::parse(Get("/brindle/forceupdate")->body)["data"]["forceUpdate"], 1);
}

TEST(FaultFlagTest, FlagsParseIntoRulesOrAreRefused) {
    struct Case {
        std::string flag;
        bool ok;
        FaultRule expected;
    };
    const std::vector<Case> cases = {
        {"/brindle/forceupdate:status=503", true, {"/brindle/forceupdate", 0, 503, "", -1, -1}},
        {"/files/*:cutAfterBytes=100,delayMs=20,times=3", true, {"/files/*", 20, 0, "", 100, 3}},
        {"/brindle/mission/list:body=wrongType", true, {"/brindle/mission/list", 0, 0, "wrongType", -1, -1}},
        {"/brindle/x", false, {}},
        {"/brindle/x:status=abc", false, {}},
        {"/brindle/x:colour=red", false, {}},
        {"relative:status=500", false, {}},
        {"/brindle/x:delayMs=-5", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        std::string error;
        auto rule = FaultTable::FromFlag(c.flag, &error);
        ASSERT_EQ(rule.has_value(), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(rule->ToJson(), c.expected.ToJson());
    }
}

}  // namespace
}  // namespace devservice::test

namespace devservice::test {
namespace {

TEST(ControlPeerTest, OnlyLoopbackPeersMayUseTheControlRoute) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"127.0.0.1", true},        {"127.8.9.10", true}, {"::1", true},
        {"::ffff:127.0.0.1", true}, {"10.0.0.1", false},  {"192.168.1.20", false},
        {"::ffff:10.0.0.1", false}, {"", false},          {"1127.0.0.1", false},
        {"fe80::1", false},
    };
    for (const auto& [address, allowed] : cases)
        EXPECT_EQ(FaultTable::IsLoopbackPeer(address), allowed) << address;
}

}  // namespace
}  // namespace devservice::test
