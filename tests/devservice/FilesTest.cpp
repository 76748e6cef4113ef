// Content files: "Range" requests answer 206 with the rest of the file, and
// every md5 the service sends is the md5 of the bytes it serves.
#include "ServiceFixture.h"

namespace devservice::test {
namespace {

using nlohmann::json;

class FilesTest : public ServiceTest {
protected:
    // The path part of an absolute URL the service gave.
    std::string PathOf(const std::string& url) const { return url.substr(service->Origin().size()); }
};

TEST_F(FilesTest, RangeRequestAnswers206WithTheRestOfTheFile) {
    const std::string whole = ReadFile(ContentDir() / "files/packages/story_101_chapter_1.zip");
    ASSERT_GT(whole.size(), 1000u);
    struct Case {
        std::string range;
        int status;
        size_t from;
    };
    const std::vector<Case> cases = {
        {"", 200, 0},
        {"bytes=0-", 206, 0},
        {"bytes=400-", 206, 400},
        {"bytes=" + std::to_string(whole.size() - 1) + "-", 206, whole.size() - 1},
    };
    auto client = Client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        httplib::Headers headers;
        if (!c.range.empty()) headers.emplace("Range", c.range);
        auto res = client.Get("/files/packages/story_101_chapter_1.zip", headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->body, whole.substr(c.from));
        if (c.status == 206) {
            EXPECT_EQ(res->get_header_value("Content-Range"), "bytes " + std::to_string(c.from) + "-" +
                                                                  std::to_string(whole.size() - 1) + "/" +
                                                                  std::to_string(whole.size()));
        }
    }
    auto beyond = client.Get("/files/packages/story_101_chapter_1.zip",
                             {{"Range", "bytes=" + std::to_string(whole.size()) + "-"}});
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->status, 416);
}

TEST_F(FilesTest, RangesAreAnsweredAsRfc9110Says) {
    const std::string whole = ReadFile(ContentDir() / "files/packages/story_101_chapter_1.zip");
    const size_t n = whole.size();
    const std::string size = std::to_string(n);
    struct Case {
        std::string name;
        std::string range;
        int status;
        size_t first = 0, last = 0;  // of a 206
    };
    const std::vector<Case> cases = {
        {"suffix range: the last bytes", "bytes=-5", 206, n - 5, n - 1},
        {"suffix longer than the file: all of it", "bytes=-" + std::to_string(n + 100), 206, 0, n - 1},
        {"suffix of zero bytes: unsatisfiable", "bytes=-0", 416},
        {"first byte past the end: unsatisfiable", "bytes=" + size + "-", 416},
        {"no range of the set satisfiable", "bytes=" + size + "-,-0", 416},
        {"last byte past the end is cut at it", "bytes=10-" + std::to_string(n + 5000), 206, 10, n - 1},
        {"numbers past 64 bits", "bytes=0-99999999999999999999999", 206, 0, n - 1},
        {"first byte past 64 bits", "bytes=99999999999999999999999-", 416},
        {"one satisfiable range of two", "bytes=" + size + "-,2-3", 206, 2, 3},
        {"several ranges: the whole file", "bytes=0-1,4-5", 200},
        {"another unit is ignored", "items=0-5", 200},
        {"an invalid range is ignored", "bytes=5-2", 200},
    };
    auto client = Client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + ": " + c.range);
        auto res = client.Get("/files/packages/story_101_chapter_1.zip", {{"Range", c.range}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        if (c.status == 206) {
            EXPECT_EQ(res->get_header_value("Content-Range"),
                      "bytes " + std::to_string(c.first) + "-" + std::to_string(c.last) + "/" + size);
            EXPECT_EQ(res->body, whole.substr(c.first, c.last - c.first + 1));
        } else if (c.status == 416) {
            EXPECT_EQ(res->get_header_value("Content-Range"), "bytes */" + size);
            EXPECT_TRUE(res->body.empty());
        } else {
            EXPECT_FALSE(res->has_header("Content-Range"));
            EXPECT_EQ(res->body, whole);
        }
    }
}

TEST_F(FilesTest, Md5OfEveryPackageMatchesTheServedBytes) {
    auto client = Client();
    int checked = 0;
    for (int id : {101, 104, 201, 202}) {
        json story =
            GetJson("/brindle/novel/getdetail?id=" + std::to_string(id) + "&" + BaseQuery("d"))["data"];
        std::vector<std::pair<std::string, std::string>> packages;  // url, md5
        if (!story["resUrl"].get<std::string>().empty()) packages.emplace_back(story["resUrl"], story["md5"]);
        if (!story["dataUrl"].get<std::string>().empty())
            packages.emplace_back(story["dataUrl"], story["dataMd5"]);
        for (const auto& c : story["chapter"]) packages.emplace_back(c["url"], c["md5"]);
        ASSERT_FALSE(packages.empty()) << id;
        for (const auto& [url, md5] : packages) {
            SCOPED_TRACE(url);
            auto res = client.Get(PathOf(url).c_str());
            ASSERT_TRUE(res);
            ASSERT_EQ(res->status, 200);
            EXPECT_EQ(md5, Md5Hex(res->body));
            EXPECT_EQ(md5.find_first_not_of("0123456789abcdef"), std::string::npos)
                << "lower-case hexadecimal";
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2 * 4 + 2);
}

TEST_F(FilesTest, PathsOutsideTheContentFolderAreRefused) {
    auto client = Client();
    for (const char* path : {"/files/../catalogue.json", "/files/%2e%2e/catalogue.json",
                             "/files/packages/../../catalogue.json", "/files/packages/missing.zip"}) {
        SCOPED_TRACE(path);
        auto res = client.Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
        EXPECT_EQ(res->body.find("\"stories\""), std::string::npos);
    }
}

}  // namespace
}  // namespace devservice::test
