// Sign-in proof and the cloud-save answer codes.
#include <sqlite3.h>

#include "Codec.h"
#include "JsonDepth.h"
#include "ServiceFixture.h"

namespace devservice::test {
namespace {

using nlohmann::json;

// Login, Upload and Decode form a chain: the token in a sign-in's data goes into later uploads,
// and the userData of either answer goes through Decode. The tests keep no token in the fixture,
// because several of them need the tokens of two devices or two sessions side by side.
class AccountTest : public ServiceTest {
protected:
    // The defaults name one guest on one channel, so calls that change just the device are
    // sign-ins of several devices to the same account. An empty proof leaves the header out
    // altogether instead of sending it empty. The arguments go into the URL unescaped, so they
    // must hold nothing that needs percent-encoding.
    json Login(const std::string& device, const std::string& proof, long long dataVersion = 1,
               const std::string& guestId = "g1234567", const std::string& channel = "facebook") {
        httplib::Headers headers;
        if (!proof.empty()) headers.emplace("X-Account-Proof", proof);
        return GetJson("/brindle/passport/login?dataVersion=" + std::to_string(dataVersion) +
                           "&thirdId=" + guestId + "&thirdType=" + channel +
                           "&name=guestg12345&portrait=&email=&" + BaseQuery(device),
                       headers);
    }
    // The changes are dumped and Base64-encoded first, so the body carries them as a string and
    // not as a nested object. The same device name goes into the body and the query. The token may
    // belong to another device, which one test relies on. An empty object is what the tests call
    // the probe.
    json Upload(const std::string& device, const std::string& token, long long version, const json& data) {
        json body = {{"dataVersion", version},
                     {"uuid", device},
                     {"token", token},
                     {"data", Base64Encode(data.dump())}};
        return PostJson("/brindle/passport/userst?" + BaseQuery(device), body.dump());
    }
    // Use this just on answers expected to carry a copy. The decoded value is dereferenced
    // directly and json::parse throws on text that is not JSON, while a device that is already
    // current gets an empty userData.
    static json Decode(const json& userData) {
        return json::parse(*Base64Decode(userData.get<std::string>()));
    }

    // The first sign-in of a guest binds this proof to the guest id, so later sign-ins of that
    // guest in the same test must repeat it exactly.
    const std::string secret = "guest 4f1c2a7be0d94c38a1f2";
};

TEST_F(AccountTest, SignInIsCheckedAgainstTheGuestSecret) {
    struct Step {
        std::string name;
        std::string proof;
        std::string guestId;
        int errnum;
    };
    // The steps share one service and their order matters. The second step binds g1, which is why
    // the fourth is refused. The short secret must bind nothing for g2, or the last step, which
    // brings a different one, would be refused too. That last secret is the one g1 rejected, so
    // secrets are compared per guest.
    const std::vector<Step> steps = {
        {"no proof", "", "g1", ERR_PROOF_MISSING},
        {"first sign-in binds the secret", "guest first-secret-0001", "g1", ERR_NONE},
        {"the same secret again", "guest first-secret-0001", "g1", ERR_NONE},
        {"a wrong secret", "guest other-secret-0002", "g1", ERR_PROOF_REFUSED},
        {"a provider this service cannot check", "facebook EAAtokenEAAtoken", "g1", ERR_PROOF_REFUSED},
        {"a secret too short to guess-proof", "guest short", "g2", ERR_PROOF_REFUSED},
        {"another guest has its own secret", "guest other-secret-0002", "g2", ERR_NONE},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The device stays the same in all steps, so the outcome turns on the proof and the guest
        // id alone.
        json answer = Login("dev-A", s.proof, 1, s.guestId);
        EXPECT_EQ(answer["errno"], s.errnum) << answer.dump();
        if (s.errnum != ERR_NONE) {
            EXPECT_FALSE(answer["errmsg"].get<std::string>().empty());
            EXPECT_TRUE(answer["data"].is_null()) << "no token for a refused sign-in";
        }
    }
    // The binding is kept across a restart of the service.
    StartService();
    // The wrong secret goes first on purpose. Had the restart lost the binding, this call would
    // count as a first sign-in and bind the wrong secret, and both expectations would fail.
    EXPECT_EQ(Login("dev-A", "guest other-secret-0002", 1, "g1")["errno"], ERR_PROOF_REFUSED);
    EXPECT_EQ(Login("dev-A", "guest first-secret-0001", 1, "g1")["errno"], ERR_NONE);
}

TEST_F(AccountTest, SignInReportsNewAccountsAndTheirCloudCopy) {
    json first = Login("dev-A", secret)["data"];
    EXPECT_EQ(first["isNewUser"], 1);
    EXPECT_EQ(first["code"], LOGIN_NO_CLOUD_DATA) << "nothing saved yet: the device uploads all";
    // This makes the copy that the cases below are measured against: version 2, last written by
    // dev-A.
    ASSERT_EQ(Upload("dev-A", first["token"], 2, {{"currentDiamondsCount", "30"}})["data"]["code"],
              UPLOAD_STORED);

    struct Case {
        std::string name;
        std::string device;
        long long deviceVersion;
        bool getsData;
    };
    // The cases run in order on one account, and a sign-in that hands out the copy marks the
    // device as having it. Each case that expects data therefore uses a device that has not had it
    // yet, or dev-A with a counter of 1, below the copy's 2.
    for (const Case& c : std::vector<Case>{
             {"the writing device at its version gets none", "dev-A", 2, false},
             {"the writing device further on gets none", "dev-A", 5, false},
             {"the writing device below its version cleared its data: it gets the copy", "dev-A", 1, true},
             {"another device gets the copy", "dev-B", 1, true},
             {"another device with a higher counter still gets it", "dev-C", 900, true}}) {
        SCOPED_TRACE(c.name);
        json again = Login(c.device, secret, c.deviceVersion)["data"];
        EXPECT_EQ(again["isNewUser"], 0);
        EXPECT_EQ(again["code"], UPLOAD_STORED);
        // The version in the answer is that of the stored copy, not the 1, 5 or 900 the device
        // sent.
        EXPECT_EQ(again["dataVersion"], 2);
        if (c.getsData) {
            EXPECT_EQ(Decode(again["userData"])["currentDiamondsCount"], "30");
        } else {
            // No data is an empty text, not null, so the field keeps its type.
            EXPECT_EQ(again["userData"], "");
        }
    }
    // A device that had the copy and signs in again is current, whatever its counter.
    EXPECT_EQ(Login("dev-C", secret, 900)["data"]["userData"], "");
}

TEST_F(AccountTest, AnIdleDeviceWithAHighCounterGetsTheNewerCopyAndOverwritesNothing) {
    // dev-A writes often and fails often: its counter runs far ahead.
    const std::string tokenA = Login("dev-A", secret, 1)["data"]["token"];
    // The copy now has version 80, far above the counter of 1 that dev-B signs in with.
    ASSERT_EQ(Upload("dev-A", tokenA, 80, {{"currentDiamondsCount", "35"}})["data"]["code"], UPLOAD_STORED);
    // dev-B restores, earns, and writes under its own small counter.
    json second = Login("dev-B", secret, 1)["data"];
    ASSERT_EQ(Decode(second["userData"])["currentDiamondsCount"], "35");
    // This token comes from the same answer that delivered the copy, so its session is current and
    // may write.
    const std::string tokenB = second["token"];
    ASSERT_EQ(Upload("dev-B", tokenB, 81, {{"currentDiamondsCount", "135"}})["data"]["code"], UPLOAD_STORED);

    // dev-A comes back with a counter above the copy's version: it is told what dev-B wrote.
    json back = Login("dev-A", secret, 500)["data"];
    // Were the counters compared, 500 against 81 would make dev-A look current, and its next
    // upload could replace the 135 with its stale 35.
    EXPECT_EQ(Decode(back["userData"])["currentDiamondsCount"], "135");
    EXPECT_EQ(back["dataVersion"], 81);
    // dev-B, the last writer, is not signed out by it and goes on writing.
    EXPECT_EQ(Upload("dev-B", tokenB, 82, {{"currentTicketsCount", "3"}})["data"]["code"], UPLOAD_STORED);
}

TEST_F(AccountTest, UploadCodesFollowTheWritingDeviceNotTheVersions) {
    const std::string tokenA = Login("dev-A", secret)["data"]["token"];
    // Later uploads of dev-A leave tickets out, so finding it at 2 when dev-B signs in shows that
    // an upload merges keys and does not replace the whole copy.
    json stored = Upload("dev-A", tokenA, 2, {{"currentDiamondsCount", "40"}, {"tickets", "2"}});
    ASSERT_EQ(stored["errno"], 0) << stored.dump();
    EXPECT_EQ(stored["data"]["code"], UPLOAD_STORED);
    // The device holds the latest copy: the same or a lower version is stored as well.
    EXPECT_EQ(Upload("dev-A", tokenA, 2, {{"currentDiamondsCount", "41"}})["data"]["code"], UPLOAD_STORED);
    // The version goes down from 2 to 1 and the upload is still stored, since no other session
    // wrote in between. The diamonds are back at 40 after this.
    EXPECT_EQ(Upload("dev-A", tokenA, 1, {{"currentDiamondsCount", "40"}})["data"]["code"], UPLOAD_STORED);

    // A second device signs in to the same account and gets its data.
    json second = Login("dev-B", secret, 1)["data"];
    EXPECT_EQ(Decode(second["userData"])["tickets"], "2");
    const std::string tokenB = second["token"];

    // The first device goes on writing; the second then learns the account is in use elsewhere.
    EXPECT_EQ(Upload("dev-A", tokenA, 3, {{"currentDiamondsCount", "45"}})["data"]["code"], UPLOAD_STORED);
    // dev-B was current when it signed in, and the upload of dev-A just above put it behind. Its
    // version 3 equals the stored one and the next call's 4 exceeds it, yet both are refused. The
    // 9 must not turn up in the final copy.
    EXPECT_EQ(Upload("dev-B", tokenB, 3, {{"tickets", "9"}})["data"]["code"], UPLOAD_OTHER_DEVICE);
    EXPECT_EQ(Upload("dev-B", tokenB, 4, json::object())["data"]["code"], UPLOAD_OTHER_DEVICE)
        << "the empty probe sees it too";
    // dev-C never signed in here. Using the token of dev-A gets the other-device code and not a
    // not-signed-in error.
    EXPECT_EQ(Upload("dev-C", tokenA, 9, json::object())["data"]["code"], UPLOAD_OTHER_DEVICE)
        << "a token is bound to its device";

    // Signing in again takes the account over: now the first device is the one behind, whatever its
    // version says (the app raises it on every attempt, failed ones too).
    json again = Login("dev-B", secret, 1)["data"];
    EXPECT_EQ(Decode(again["userData"])["currentDiamondsCount"], "45");
    // dev-B now has two sessions. The older tokenB stays in use below, to show that being current
    // belongs to a session and not to a device.
    const std::string tokenB2 = again["token"];
    EXPECT_EQ(Upload("dev-B", tokenB2, 4, {{"tickets", "5"}})["data"]["code"], UPLOAD_STORED);
    // dev-A last had the copy of version 3, and dev-B has written version 4 since. The counter of
    // 50 does not help, and the 99 must not be stored.
    EXPECT_EQ(Upload("dev-A", tokenA, 50, {{"currentDiamondsCount", "99"}})["data"]["code"],
              UPLOAD_OTHER_DEVICE);

    // Another session of the same device wrote since: the older session gets the newer copy.
    json newer = Upload("dev-B", tokenB, 5, {{"tickets", "1"}})["data"];
    EXPECT_EQ(newer["code"], UPLOAD_NEWER_ON_SERVICE);
    EXPECT_EQ(Decode(newer["userData"])["tickets"], "5") << "the refused change is not stored";
    EXPECT_EQ(Upload("dev-B", tokenB, 6, {{"tickets", "1"}})["data"]["code"], UPLOAD_STORED)
        << "after taking the copy that session is current";

    // Changes are merged: keys not sent stay as stored; refused changes are not there.
    json merged = Login("dev-D", secret, 0)["data"];
    EXPECT_EQ(merged["dataVersion"], 6);
    // The 45 comes from dev-A's version 3 and the 1 from dev-B's version 6. Comparing the whole
    // object also catches a leftover of the refused 9 and 99, or an extra key.
    EXPECT_EQ(Decode(merged["userData"]), (json{{"currentDiamondsCount", "45"}, {"tickets", "1"}}));
}

TEST_F(AccountTest, TheProbeStoresNothingSoItCannotMakeAnotherDeviceLookBehind) {
    const std::string tokenA = Login("dev-A", secret, 1)["data"]["token"];
    ASSERT_EQ(Upload("dev-A", tokenA, 2, {{"currentDiamondsCount", "35"}})["data"]["code"], UPLOAD_STORED);
    // dev-B signs in after the upload and before the probe. If the probe counted as a write, this
    // session would fall behind and its upload below would be refused.
    const std::string tokenB = Login("dev-B", secret, 1)["data"]["token"];

    json probe = Upload("dev-A", tokenA, 2, json::object())["data"];
    EXPECT_EQ(probe["code"], UPLOAD_STORED);
    // The answer names the version of the stored copy, which the probe leaves at 2.
    EXPECT_EQ(probe["dataVersion"], 2);
    // The probe wrote nothing: dev-B is still current, and the copy is as dev-A left it.
    EXPECT_EQ(Upload("dev-B", tokenB, 2, {{"currentTicketsCount", "4"}})["data"]["code"], UPLOAD_STORED);
    json copy = Login("dev-C", secret, 0)["data"];
    EXPECT_EQ(Decode(copy["userData"]), (json{{"currentDiamondsCount", "35"}, {"currentTicketsCount", "4"}}));
    // A new account's empty upload makes no copy either.
    json other = Login("dev-A", "guest 0123456789abcdef0123", 1, "g-other")["data"];
    ASSERT_EQ(Upload("dev-A", other["token"], 2, json::object())["data"]["code"], UPLOAD_STORED);
    // The empty upload was answered as stored, so the sign-in code is what tells whether a copy
    // exists.
    EXPECT_EQ(Login("dev-A", "guest 0123456789abcdef0123", 3, "g-other")["data"]["code"],
              LOGIN_NO_CLOUD_DATA);
}

TEST_F(AccountTest, UnreadableUploadsAreRefusedAndChangeNothing) {
    const std::string token = Login("dev-A", secret)["data"]["token"];
    struct Case {
        std::string name;
        std::string body;
        int errnum;
    };
    // Each JSON body spoils one field and keeps the others valid, so the error belongs to that
    // field. The text "2" is not converted to a number. The array [1] is valid JSON in valid
    // Base64, so it gets past both decoding steps and fails on its type.
    const std::vector<Case> cases = {
        {"not JSON", "dataVersion=2", ERR_BAD_BODY},
        {"version as text",
         json{{"dataVersion", "2"}, {"uuid", "dev-A"}, {"token", token}, {"data", "e30="}}.dump(),
         ERR_BAD_BODY},
        {"data not Base64",
         json{{"dataVersion", 2}, {"uuid", "dev-A"}, {"token", token}, {"data", "%%%"}}.dump(), ERR_BAD_BODY},
        {"data not an object",
         json{{"dataVersion", 2}, {"uuid", "dev-A"}, {"token", token}, {"data", Base64Encode("[1]")}}.dump(),
         ERR_BAD_BODY},
        {"unknown token",
         json{{"dataVersion", 2}, {"uuid", "dev-A"}, {"token", "feed"}, {"data", "e30="}}.dump(),
         ERR_NOT_SIGNED_IN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json answer = PostJson("/brindle/passport/userst?" + BaseQuery("dev-A"), c.body);
        EXPECT_EQ(answer["errno"], c.errnum) << answer.dump();
    }
    EXPECT_EQ(Login("dev-A", secret)["data"]["code"], LOGIN_NO_CLOUD_DATA) << "no cloud copy was made";
}

// The nesting depth of a JSON text of `levels` arrays under one key.
std::string Nested(size_t levels) {
    // The object adds one level of its own: Nested(2) gives {"deep":[[]]}, which is three levels
    // deep.
    return "{\"deep\":" + std::string(levels, '[') + std::string(levels, ']') + "}";
}

TEST_F(AccountTest, UploadsNestedDeeperThanSixtyFourLevelsAreRefusedBeforeTheMerge) {
    const std::string token = Login("dev-A", secret)["data"]["token"];
    ASSERT_EQ(Upload("dev-A", token, 2, {{"currentDiamondsCount", "35"}})["data"]["code"], UPLOAD_STORED);
    // Takes the text as it is, unlike Upload, which dumps a json value and would recurse once per
    // level in the test itself. The fixed version 3 can be sent again and again, because a current
    // session may repeat a version.
    auto send = [&](const std::string& data) {
        json body = {{"dataVersion", 3}, {"uuid", "dev-A"}, {"token", token}, {"data", Base64Encode(data)}};
        return PostJson("/brindle/passport/userst?" + BaseQuery("dev-A"), body.dump());
    };
    struct Case {
        const char* name;
        std::string data;
        int errnum;
    };
    // The limit is tested from both sides: 64 arrays plus the object make 65 levels and are
    // refused, 63 plus the object make 64 and are stored.
    const Case cases[] = {
        {"a hundred thousand levels", Nested(100'000), ERR_BAD_BODY},
        {"sixty-five levels", Nested(64), ERR_BAD_BODY},  // the object around the arrays is one more
        {"sixty-four levels", Nested(63), 0},
        {"brackets inside a text count nothing",
         R"({"k":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(send(c.data)["errno"], c.errnum);
    }
    // The body itself nested too deep is refused the same way.
    const std::string deepBody = R"({"dataVersion":3,"uuid":"dev-A","token":")" + token +
                                 R"(","data":"e30=","x":)" + std::string(100'000, '[') +
                                 std::string(100'000, ']') + "}";
    EXPECT_EQ(PostJson("/brindle/passport/userst?" + BaseQuery("dev-A"), deepBody)["errno"], ERR_BAD_BODY);
    // The service is still up, and the copy holds what the accepted uploads wrote.
    json copy = Decode(Login("dev-B", secret)["data"]["userData"]);
    EXPECT_EQ(copy["currentDiamondsCount"], "35");
    EXPECT_EQ(copy["deep"], json(std::string(63, '[') + std::string(63, ']')).get<std::string>());
}

TEST(JsonDepthTest, CountsBracketsOutsideTexts) {
    struct Case {
        const char* text;
        size_t depth;
    };
    // The depth is the highest level reached, not a count of brackets: [[],[[]]] goes 1, 2, 1, 2,
    // 3. An escaped quote does not end a text, so the bracket after it counts nothing. Closing
    // brackets without an opening one stay at 0, where an unsigned count would otherwise wrap.
    const Case cases[] = {
        {"", 0},          {"1", 0},           {"\"[[\"", 0}, {"[]", 1}, {"{\"a\":[1]}", 2},
        {"[[],[[]]]", 3}, {"[\"\\\"[\"]", 1}, {"]]]", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonNestingDepth(c.text), c.depth) << c.text;
}

TEST_F(AccountTest, TextThatIsNotUtf8Answers4001AndStoresNothing) {
    const std::string query = "&" + BaseQuery("dev-A");
    // thirdId, name and email are left to the cases, so each can spoil one place and keep the rest
    // readable.
    const std::string login = "/brindle/passport/login?dataVersion=1&thirdType=facebook&portrait=&";
    struct Case {
        std::string name;
        std::string pathAndQuery;
        std::string proof;
    };
    // The byte FF never occurs in UTF-8. C0 AF is a two-byte form of the slash, ED A0 80 encodes
    // the surrogate U+D800, and E2 82 is a three-byte sequence without its last byte. The last two
    // cases show that the check also covers endpoints that need no sign-in.
    const std::vector<Case> cases = {
        {"a name byte that is no UTF-8", login + "thirdId=g77&name=guest%FF&email=", secret},
        {"an overlong form", login + "thirdId=g77&name=guest&email=a%C0%AFb", secret},
        {"a surrogate", login + "thirdId=g%ED%A0%8077&name=guest&email=", secret},
        {"a cut sequence", login + "thirdId=g77&name=guest%E2%82&email=", secret},
        {"a parameter name", login + "thirdId=g77&name=guest&email=&x%FF=1", secret},
        {"the account proof", login + "thirdId=g77&name=guest&email=", "guest 4f1c2a7be0d94c38\xff\xfe"},
        {"a push token", "/subscription/push/updatedevice?product=quillmoor&device_type=1&device_id=t%FF",
         ""},
        {"a category",
         "/brindle/category/listcategorynovel?showType=1&categoryType=1&perPage=21&page=1&category=%FF", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Headers headers;
        if (!c.proof.empty()) headers.emplace("X-Account-Proof", c.proof);
        json answer = GetJson(c.pathAndQuery + query, headers);
        ASSERT_TRUE(answer.is_object()) << "an envelope, not a server error";
        EXPECT_EQ(answer["errno"], ERR_BAD_PARAMETER);
        EXPECT_TRUE(answer["data"].is_null());
    }
    // The body is joined from raw pieces because json::dump throws on a string that is not UTF-8.
    json upload = PostJson(
        "/brindle/passport/userst?" + BaseQuery("dev-A"),
        std::string(R"({"dataVersion":2,"uuid":"dev-A","token":"t)") + "\xff" + R"(","data":"e30="})");
    EXPECT_EQ(upload["errno"], ERR_BAD_PARAMETER) << upload.dump();

    // No account, binding or session was made: the first clean sign-in creates the account.
    json clean = GetJson(login + "thirdId=g77&name=Zo%C3%AB%20%F0%9F%90%89&email=" + query,
                         {{"X-Account-Proof", secret}});
    ASSERT_EQ(clean["errno"], ERR_NONE) << clean.dump();
    EXPECT_EQ(clean["data"]["isNewUser"], 1);
    EXPECT_EQ(clean["data"]["name"], "Zo\u00eb \U0001F409") << "text beyond ASCII is fine";
}

TEST_F(AccountTest, AStateFolderFromBeforeRevisionsKeepsItsCopyAndItsSessions) {
    // The cloud table as it was, with one copy at version 7 that the session last had.
    StopService();
    // The service has to be stopped before its folder goes, since its database lives there. The
    // new folder then holds just the tables written below.
    std::filesystem::remove_all(stateDir);
    std::filesystem::create_directories(stateDir);
    // The sessions table stores the hash of a token, so the test picks the plain token, writes its
    // hash and later presents the plain text.
    const std::string token = "0123456789abcdef0123456789abcdef0123456789abcdef";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((stateDir / "devservice.sqlite").string().c_str(), &db), SQLITE_OK);
        // The inserts name no columns, so the values must follow the order of the tables. The
        // session has seen version 7 and the copy has version 7, which is what makes this session
        // current.
        const std::string sql =
            "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, channel TEXT NOT NULL, third_id "
            "TEXT "
            "NOT NULL, name TEXT NOT NULL, portrait TEXT NOT NULL, email TEXT NOT NULL, active_device TEXT "
            "NOT "
            "NULL DEFAULT '', created INTEGER NOT NULL, UNIQUE(channel, third_id));"
            "CREATE TABLE sessions (token_hash TEXT PRIMARY KEY, account_id INTEGER NOT NULL, device TEXT "
            "NOT "
            "NULL, seen_version INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL);"
            "CREATE TABLE cloud (account_id INTEGER PRIMARY KEY, version INTEGER NOT NULL, data TEXT NOT "
            "NULL, "
            "last_device TEXT NOT NULL, updated INTEGER NOT NULL);"
            "INSERT INTO accounts VALUES (1, 'facebook', 'g-old', 'n', '', '', 'dev-A', 0);"
            "INSERT INTO sessions VALUES ('" +
            Sha256Hex(token) +
            "', 1, 'dev-A', 7, 0);"
            "INSERT INTO cloud VALUES (1, 7, '{\"k\":\"v\"}', 'dev-A', 0);";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // The connection is closed before the service starts and opens the same file.
        sqlite3_close(db);
    }
    StartService();
    EXPECT_EQ(Upload("dev-A", token, 8, {{"k", "w"}})["data"]["code"], UPLOAD_STORED)
        << "the session that had the copy is still current";
    // The old tables hold no secret for g-old, so the first proof that arrives is bound to it.
    json other = Login("dev-B", "guest 0123456789abcdef0123", 1, "g-old")["data"];
    EXPECT_EQ(Decode(other["userData"])["k"], "w");
}

TEST_F(AccountTest, CloudCopySurvivesARestart) {
    const std::string token = Login("dev-A", secret)["data"]["token"];
    ASSERT_EQ(Upload("dev-A", token, 7, {{"k", "v"}})["data"]["code"], UPLOAD_STORED);
    StartService();
    EXPECT_EQ(Upload("dev-A", token, 8, {{"k", "w"}})["data"]["code"], UPLOAD_STORED) << "sessions are kept";
    // dev-A wrote last, but its counter of 1 is below the copy's 8, so it is treated as having
    // lost its data and gets the copy.
    json again = Login("dev-A", secret, 1)["data"];
    EXPECT_EQ(again["dataVersion"], 8);
    EXPECT_EQ(Decode(again["userData"])["k"], "w");
}

}  // namespace
}  // namespace devservice::test
