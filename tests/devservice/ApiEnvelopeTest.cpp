// Every endpoint answers the envelope the app's client reads: errno 0,
// errmsg a text and data of the type the client maps it to.
#include <functional>

#include "ServiceFixture.h"

namespace devservice::test {
namespace {

using nlohmann::json;

class ApiEnvelopeTest : public ServiceTest {};

// The loop checks errno and errmsg alike for all endpoints, so check looks at the data alone.
struct EndpointCase {
    std::string name;
    std::string pathAndQuery;  // the base parameters are appended
    // The origin is handed in when the check runs, for the answers that hold links back to the
    // service.
    std::function<void(const json& data, const std::string& origin)> check;
};

TEST_F(ApiEnvelopeTest, EveryEndpointAnswersTheEnvelopeWithItsRecord) {
    // An ASSERT inside one of these checks leaves just that lambda, so the loop goes on to the
    // next endpoint. The share and like checks name exact totals, so they depend on the counts
    // that stories 101 and 201 start with.
    const std::vector<EndpointCase> cases = {
        {"home", "/brindle/novel/v2/homepage?category=&newUser=0",
         [](const json& d, const std::string&) {
             ASSERT_TRUE(d["category"].is_array());
             std::set<int> kinds;
             // The set collapses repeats: several sections may share a kind, but each of 1 to 7
             // must occur and no other may.
             for (const auto& section : d["category"]) {
                 kinds.insert(section["showType"].get<int>());
                 EXPECT_TRUE(section["name"].is_string());
                 // The count may exceed the list, because a section can show a part of its
                 // stories.
                 EXPECT_GE(section["count"].get<int>(), static_cast<int>(section["list"].size()));
             }
             EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6, 7})) << "one section of every kind";
             EXPECT_EQ(d["recommend"]["list"][0]["id"], 101);
             EXPECT_TRUE(d["setting"].contains("chatnovel"));
             EXPECT_FALSE(d["categoryPage"]["list"].empty());
             EXPECT_GT(d["unixTime"].get<long long>(), 1700000000);
         }},
        {"text and chat lists", "/brindle/textnovel/list?",
         [](const json& d, const std::string&) {
             EXPECT_EQ(d["textNovel"]["list"][0]["novelType"], 1);
             EXPECT_EQ(d["chatNovel"]["list"][0]["novelType"], 2);
             // This list is not paged, so count and length must agree.
             EXPECT_EQ(d["textNovel"]["count"], d["textNovel"]["list"].size());
         }},
        {"story banners", "/brindle/novel/listbanner?bannerType=1",
         [](const json& d, const std::string& origin) {
             ASSERT_EQ(d["list"].size(), 3u);
             std::set<int> jumps;
             for (const auto& b : d["list"]) {
                 jumps.insert(b["jumpCategory"].get<int>());
                 EXPECT_EQ(b["bannerType"], 1);
                 // Searching backwards from position 0 can match at the start alone, which makes
                 // this a test for the prefix.
                 EXPECT_EQ(b["thumbnail"].get<std::string>().rfind(origin + "/files/", 0), 0u);
             }
             EXPECT_EQ(jumps, (std::set<int>{1, 2, 3}));
         }},
        {"recent books keep the asked order", "/brindle/novel/getids?ids=301,101,,999,abc,201&newUser=0",
         [](const json& d, const std::string&) {
             // Of the six entries, the empty one, the unknown 999 and the word abc are dropped
             // without failing the request. The rest keep the order asked for, which is not
             // ascending.
             ASSERT_EQ(d["list"].size(), 3u);
             EXPECT_EQ(d["list"][0]["id"], 301);
             EXPECT_EQ(d["list"][1]["id"], 101);
             EXPECT_EQ(d["list"][2]["id"], 201);
         }},
        {"categories", "/brindle/category/listcategory?",
         [](const json& d, const std::string&) { EXPECT_EQ(d["list"][0]["category"], "All"); }},
        {"second category page",
         "/brindle/category/"
         "listcategorynovel?showType=1&categoryType=1&perPage=21&page=2&category=All&newUser=0",
         [](const json& d, const std::string&) {
             // The count is the total over all pages: 22 stories at 21 a page leave one for page
             // 2.
             EXPECT_EQ(d["count"], 22);
             EXPECT_EQ(d["list"].size(), 1u);
         }},
        {"home section page",
         "/brindle/category/"
         "listcategorynovel?showType=0&categoryType=0&perPage=21&page=1&category=Top%20Rank&newUser=0",
         [](const json& d, const std::string&) {
             // The request sends showType 0 and the answer names the section's own kind, 3, so the
             // section is found by its category name.
             EXPECT_EQ(d["showType"], 3);
             EXPECT_EQ(d["list"].size(), 7u);
         }},
        {"third chapter page", "/brindle/textnovel/chapter?perPage=50&page=3&id=301",
         [](const json& d, const std::string&) {
             // Page 3 at 50 a page skips 100 of the 120 chapters. It therefore starts at index 101
             // and holds the last 20.
             EXPECT_EQ(d["count"], 120);
             ASSERT_EQ(d["list"].size(), 20u);
             const json& first = d["list"][0];
             EXPECT_EQ(first["index"], 101);
             // The id in a chapter record is that of the story, not of the chapter.
             EXPECT_EQ(first["id"], 301);
             EXPECT_EQ(first["chapterName"].get<std::string>().rfind("Chapter 101 ", 0), 0u);
             EXPECT_EQ(first["vip"], 1);
         }},
        {"chapter text", "/brindle/textnovel/content?chapterId=301003&id=301&contentUrl=whatever",
         [](const json& d, const std::string&) {
             // Here data is a bare string and not an object. The contentUrl in this request points
             // nowhere, so the text has to be found by the ids.
             ASSERT_TRUE(d.is_string());
             EXPECT_NE(d.get<std::string>().find("\r\n"), std::string::npos);
         }},
        {"chapter text of a story that reuses another's",
         "/brindle/textnovel/content?chapterId=301003&id=302&contentUrl=",
         [](const json& d, const std::string&) { EXPECT_FALSE(d.get<std::string>().empty()); }},
        {"check-in missions", "/brindle/mission/list?",
         [](const json& d, const std::string&) {
             EXPECT_EQ(d["mission"].size(), 7u);
             ASSERT_EQ(d["continuousMission"].size(), 4u);
             EXPECT_EQ(d["continuousMission"][3]["day"], 28);
             // The bound is a thousand times the one used for the home page, so a time in seconds
             // would fail here.
             EXPECT_GT(d["unixTime"].get<long long>(), 1700000000000LL) << "milliseconds";
             EXPECT_TRUE(d["missionUpdateTime"].is_number_integer());
         }},
        {"share", "/brindle/novel/updateshare?id=101&share=1",
         [](const json& d, const std::string&) { EXPECT_EQ(d["shareNum"], 32); }},
        {"chat share", "/brindle/chatnovel/updateshare?id=201&share=1",
         [](const json& d, const std::string&) { EXPECT_EQ(d["shareNum"], 13); }},
        {"like", "/brindle/novel/updatevote?id=101&vote=1",
         [](const json& d, const std::string&) { EXPECT_EQ(d["voteNum"], 129); }},
        {"chat like", "/brindle/chatnovel/updatevote?id=201&vote=1",
         [](const json& d, const std::string&) { EXPECT_EQ(d["voteNum"], 65); }},
        {"details", "/brindle/novel/getdetail?id=101&newUser=0",
         [](const json& d, const std::string& origin) {
             EXPECT_EQ(d["title"], "The Lantern Keeper");
             // Three chapters are listed but the latest is 2, and the third is the locked one.
             EXPECT_EQ(d["latestChapter"], 2);
             ASSERT_EQ(d["chapter"].size(), 3u);
             EXPECT_EQ(d["chapter"][2]["isLock"], 1);
             EXPECT_EQ(d["dataUrl"].get<std::string>().rfind(origin, 0), 0u);
             // An MD5 written in hex has 32 characters.
             EXPECT_EQ(d["dataMd5"].get<std::string>().size(), 32u);
             EXPECT_FALSE(d.contains("x_freeWindow")) << "generator notes stay inside the service";
         }},
        {"achievements", "/brindle/novel/achievement?",
         [](const json& d, const std::string&) {
             // Several achievements may share a type, but each of the five must occur.
             std::set<int> types;
             for (const auto& a : d["list"]) types.insert(a["achType"].get<int>());
             EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5}));
         }},
        {"forced update", "/brindle/forceupdate?",
         [](const json& d, const std::string&) { EXPECT_EQ(d["forceUpdate"], 0); }},
        {"push registration",
         "/subscription/push/updatedevice?product=quillmoor&device_id=tok123&device_type=1",
         [](const json& d, const std::string&) { EXPECT_TRUE(d.is_object()); }},
        {"sign-in",
         "/brindle/passport/"
         "login?dataVersion=1&thirdId=guest001&thirdType=google&name=guest&portrait=aHR0cA%3D%3D&email=",
         [](const json& d, const std::string&) {
             EXPECT_FALSE(d["token"].get<std::string>().empty());
             // This guest has saved nothing yet, so the code is the one for an account without a
             // cloud copy. The plain number holds the service to the value sent, even if the
             // constant is changed.
             EXPECT_EQ(d["code"], 5001);
             // The %3D%3D of the query comes back as ==, so the parameter is URL-decoded once and
             // its Base64 is left alone.
             EXPECT_EQ(d["portrait"], "aHR0cA==");
         }},
    };
    // The proof goes with all requests, so the sign-in case needs no special path in the loop.
    const httplib::Headers proof = {{"X-Account-Proof", "guest secret-of-guest-001"}};
    for (const EndpointCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A path that ends in a question mark has no parameters yet and takes the base query
        // directly, the others need an ampersand. The zero character stands for no separator and
        // is tested before use, as it would otherwise put a NUL byte into the URL.
        const char sep = c.pathAndQuery.back() == '?' ? '\0' : '&';
        std::string url = c.pathAndQuery + (sep ? std::string(1, sep) : "") + BaseQuery("device-1");
        json answer = GetJson(url, proof);
        // Unlike the ASSERTs inside the checks, this one ends the whole test, since nothing can be
        // read from an answer that is no object.
        ASSERT_TRUE(answer.is_object()) << url;
        EXPECT_EQ(answer["errno"], 0) << answer.dump();
        EXPECT_TRUE(answer["errmsg"].is_string());
        c.check(answer["data"], service->Origin());
    }
}

TEST_F(ApiEnvelopeTest, UploadAnswersTheEnvelopeWithItsRecord) {
    json login = GetJson(
        "/brindle/passport/login?dataVersion=1&thirdId=guest002&thirdType=apple&name=g&portrait=&email=&" +
            BaseQuery("device-2"),
        {{"X-Account-Proof", "guest secret-of-guest-002"}});
    ASSERT_EQ(login["errno"], 0) << login.dump();
    // The uuid must be the device that signed in, because a token is bound to its device.
    json body = {{"dataVersion", 2},
                 {"uuid", "device-2"},
                 {"token", login["data"]["token"]},
                 {"data", "eyJrIjoidiJ9"}};
    json answer = PostJson("/brindle/passport/userst?" + BaseQuery("device-2"), body.dump());
    ASSERT_EQ(answer["errno"], 0) << answer.dump();
    EXPECT_EQ(answer["data"]["code"], 0);
    EXPECT_EQ(answer["data"]["dataVersion"], 2);
    // A stored upload has no copy to hand back, but the field must still be a text.
    EXPECT_TRUE(answer["data"]["userData"].is_string());
}

struct BadRequest {
    std::string name;
    std::string pathAndQuery;
    int errnum;
};

TEST_F(ApiEnvelopeTest, BadRequestsGetAClearFailure) {
    // The negative id wraps as well: -4294967195 plus 2^32 is 101. Likewise 4294967597 would
    // become 301. The chapter id 4294967297 would become 1, which is not found, so the expected
    // code shows that the range is checked before the lookup. For page 184467440737095517 at 100 a
    // page the offset is 18446744073709551600, 16 short of 2^64, which reads as -16 in a signed
    // 64-bit number.
    const std::vector<BadRequest> cases = {
        {"details without id", "/brindle/novel/getdetail?newUser=0", ERR_BAD_PARAMETER},
        {"details with a word for id", "/brindle/novel/getdetail?id=abc", ERR_BAD_PARAMETER},
        {"details of a missing story", "/brindle/novel/getdetail?id=999", ERR_NOT_FOUND},
        {"chapter page of zero", "/brindle/textnovel/chapter?perPage=50&page=0&id=301", ERR_BAD_PARAMETER},
        {"chapters of an interactive story", "/brindle/textnovel/chapter?perPage=50&page=1&id=101",
         ERR_NOT_FOUND},
        {"text of a missing chapter",
         "/brindle/textnovel/content?chapterId=1&id=301&contentUrl=", ERR_NOT_FOUND},
        {"a vote of 2", "/brindle/novel/updatevote?id=101&vote=2", ERR_BAD_PARAMETER},
        {"a chat-story vote for an interactive story", "/brindle/chatnovel/updatevote?id=101&vote=1",
         ERR_NOT_FOUND},
        {"a missing category",
         "/brindle/category/listcategorynovel?showType=1&categoryType=1&perPage=21&page=1&category=Nope",
         ERR_NOT_FOUND},
        // Ids past 32 bits would wrap onto real stories (2^32 + 101 onto 101).
        {"details of an id past 32 bits", "/brindle/novel/getdetail?id=4294967397", ERR_BAD_PARAMETER},
        {"a vote for an id past 32 bits", "/brindle/novel/updatevote?id=4294967397&vote=1",
         ERR_BAD_PARAMETER},
        {"a share for an id below 32 bits", "/brindle/novel/updateshare?id=-4294967195&share=1",
         ERR_BAD_PARAMETER},
        {"chapters of an id past 32 bits", "/brindle/textnovel/chapter?perPage=50&page=1&id=4294967597",
         ERR_BAD_PARAMETER},
        {"text of a chapter id past 32 bits",
         "/brindle/textnovel/content?chapterId=4294967297&id=301&contentUrl=", ERR_BAD_PARAMETER},
        // Pages past the bound would overflow the offset onto the first page.
        {"chapter page past the bound", "/brindle/textnovel/chapter?perPage=50&page=1000001&id=301",
         ERR_BAD_PARAMETER},
        {"chapter page that overflows the offset",
         "/brindle/textnovel/chapter?perPage=100&page=184467440737095517&id=301", ERR_BAD_PARAMETER},
        {"category page past the bound",
         "/brindle/category/listcategorynovel?showType=1&categoryType=0&perPage=21&page=9223372036854775807&"
         "category=Popular",
         ERR_BAD_PARAMETER},
        {"an unknown path", "/brindle/novel/nothing?", 404},
        {"push without token", "/subscription/push/updatedevice?product=quillmoor&device_type=1",
         ERR_BAD_PARAMETER},
    };
    for (const BadRequest& c : cases) {
        SCOPED_TRACE(c.name);
        json answer = GetJson(c.pathAndQuery + "&" + BaseQuery("device-3"));
        ASSERT_TRUE(answer.is_object());
        // The error is read from the envelope, so even the unknown path has to answer with one and
        // carry its 404 in errno.
        EXPECT_EQ(answer["errno"], c.errnum);
        EXPECT_FALSE(answer["errmsg"].get<std::string>().empty());
        EXPECT_TRUE(answer["data"].is_null());
    }
}

TEST_F(ApiEnvelopeTest, APageFarPastTheEndIsEmptyAndAPagePastTheBoundIsRefused) {
    // Wrapped, (page - 1) * perPage of the huge pages would land on the first page again.
    for (const std::string page : {"50", "1000000", "4611686018427387905", "9223372036854775807"}) {
        SCOPED_TRACE(page);
        // Page 1000000 is the last one allowed. Page 50 is far past the end too, as 120 chapters
        // at 100 a page fill two pages. For the third value, 2^62 + 1, the offset is 2^62 times
        // 100, a multiple of 2^64, so it would wrap to exactly 0.
        const bool inBound = page == "50" || page == "1000000";
        json category =
            GetJson("/brindle/category/listcategorynovel?showType=1&categoryType=0&perPage=100&page=" + page +
                    "&category=Popular&" + BaseQuery("device-4"));
        json chapters = GetJson("/brindle/textnovel/chapter?perPage=100&page=" + page + "&id=301&" +
                                BaseQuery("device-4"));
        for (const json* answer : {&category, &chapters}) {
            if (!inBound) {
                EXPECT_EQ((*answer)["errno"], 4001) << answer->dump();
                EXPECT_TRUE((*answer)["data"].is_null());
                continue;
            }
            ASSERT_EQ((*answer)["errno"], 0) << answer->dump();
            EXPECT_TRUE((*answer)["data"]["list"].empty());
            // The total stays in the answer of an empty page, so a page past the end differs from
            // a list that has nothing at all.
            EXPECT_GT((*answer)["data"]["count"], 0);
        }
    }
}

TEST_F(ApiEnvelopeTest, RecentBooksLeaveOutIdsPast32BitsInsteadOfWrappingThem) {
    // Both outer ids wrap to 101, so a service that cut them to 32 bits would name story 101 three
    // times. A list leaves such ids out, where the endpoints for a single story refuse the
    // request.
    json answer = GetJson("/brindle/novel/getids?ids=4294967397,101,-4294967195&" + BaseQuery("device-3"));
    ASSERT_EQ(answer["errno"], 0) << answer.dump();
    ASSERT_EQ(answer["data"]["list"].size(), 1u);
    EXPECT_EQ(answer["data"]["list"][0]["id"], 101);
}

TEST_F(ApiEnvelopeTest, VotesCountOncePerDeviceAndSurviveARestart) {
    // Returns the total as it stands after the vote. The device travels in the base query, and
    // that is what the service tells voters apart by.
    auto vote = [this](const std::string& device, const std::string& value) {
        return GetJson("/brindle/novel/updatevote?id=102&vote=" + value + "&" +
                       BaseQuery(device))["data"]["voteNum"]
            .get<int>();
    };
    EXPECT_EQ(vote("a", "1"), 1);
    EXPECT_EQ(vote("a", "1"), 1) << "a second like from one device is not counted";
    EXPECT_EQ(vote("b", "1"), 2);
    // The -1 takes back the like of device a, which leaves the one of device b.
    EXPECT_EQ(vote("a", "-1"), 1);
    StartService();
    // The total is read through the details and not by another vote, so the check itself cannot
    // change it.
    EXPECT_EQ(GetJson("/brindle/novel/getdetail?id=102&" + BaseQuery("a"))["data"]["voteNum"], 1);
}

TEST_F(ApiEnvelopeTest, AnswersAreGzippedOnlyWhenAsked) {
    auto client = Client();
    // Otherwise the client would unpack the body on its own, and the sizes compared below would
    // both be those of plain text.
    client.set_decompress(false);
    auto plain = client.Get(("/brindle/novel/v2/homepage?category=&newUser=0&" + BaseQuery("g")).c_str());
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->has_header("Content-Encoding"));
    auto zipped = client.Get(("/brindle/novel/v2/homepage?category=&newUser=0&" + BaseQuery("g")).c_str(),
                             {{"Accept-Encoding", "gzip,deflate"}});
    // The result is empty when the request itself failed, so it must be checked before the header
    // and body are read through it.
    ASSERT_TRUE(zipped);
    EXPECT_EQ(zipped->get_header_value("Content-Encoding"), "gzip");
    // Both requests ask for the same page, so the smaller body shows that it was really packed and
    // not just labelled as gzip.
    EXPECT_LT(zipped->body.size(), plain->body.size());
}

}  // namespace
}  // namespace devservice::test
