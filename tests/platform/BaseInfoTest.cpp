// Device and app texts copied once at start-up, and the record they come from.
#include "PlatformFixture.h"

namespace qmtest {
namespace {

class BaseInfoTest : public PlatformTest {};

CommonParams SampleParams() {
    auto p = CommonParams::FromJson(
        R"({"app_version":"3.0.1","system_version":"13","sdk_version":"33","device":"android","sys_lang":"de",)"
        R"("country":"AT","uuid":"a1b2c3","adid":"ad-77","model":"Tab S","referrer":"organic","channel":"play",)"
        R"("brand":"Acme","pkg":"com.quillmoor.app","zone":"Europe/Vienna"})");
    return *p;
}

TEST_F(BaseInfoTest, OnTheDesktopEveryTextButTheNameStaysEmpty) {
    BaseInfo::Init();
    EXPECT_EQ(BaseInfo::AppName(), "Quillmoor");
    for (const std::string* text :
         {&BaseInfo::AppVersion(), &BaseInfo::Uid(), &BaseInfo::Model(), &BaseInfo::Os(),
          &BaseInfo::SysVersion(), &BaseInfo::SdkVersion(), &BaseInfo::SysLang(), &BaseInfo::Referrer(),
          &BaseInfo::Country(), &BaseInfo::Zone(), &BaseInfo::Brand(), &BaseInfo::Channel(),
          &BaseInfo::Device(), &BaseInfo::Pkg()})
        EXPECT_EQ(*text, "");
}

TEST_F(BaseInfoTest, OnAndroidTheRecordIsCopiedAndTheMailNamesAndroid) {
    int asked = 0;
    BaseInfo::Init("ANDROID", [&] {
        ++asked;
        return std::optional<CommonParams>(SampleParams());
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(BaseInfo::Os(), "Android");
    EXPECT_EQ(BaseInfo::Uid(), "a1b2c3");
    EXPECT_EQ(BaseInfo::Zone(), "Europe/Vienna");
    EXPECT_EQ(BaseInfo::Device(), "android");
    EXPECT_EQ(BaseInfo::FeedbackMailSubject(),
              "Help with Quillmoor 3.0.1-Feedback a1b2c3 from Model - Tab S of Android Version-13 de");
}

TEST_F(BaseInfoTest, OnAnIphoneWithoutARecordOnlyTheSystemIsKnown) {
    BaseInfo::Init("IOS", [] { return std::optional<CommonParams>(); });
    EXPECT_EQ(BaseInfo::Os(), "IOS");
    EXPECT_EQ(BaseInfo::AppVersion(), "");
}

struct ParamsCase {
    const char* name;
    const char* json;
    bool ok;
    const char* device;
    const char* appVersion;
};

TEST_F(BaseInfoTest, CommonParamsAreMappedByFieldName) {
    const std::vector<ParamsCase> cases = {
        {"without device", R"({"app_version":"1.0.0"})", true, "ios", "1.0.0"},
        {"null fields keep defaults", R"({"device":null,"app_version":null})", true, "ios", ""},
        {"numbers become text", R"({"app_version":2,"device":"android"})", true, "android", "2"},
        {"unknown fields ignored", R"({"extra":{"a":1},"device":"android"})", true, "android", ""},
        {"no JSON", "device=android", false, "", ""},
        {"array", "[]", false, "", ""},
        {"empty", "", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = CommonParams::FromJson(c.json);
        ASSERT_EQ(p.has_value(), c.ok);
        if (!p) continue;
        EXPECT_EQ(p->device, c.device);
        EXPECT_EQ(p->app_version, c.appVersion);
    }
}

}  // namespace
}  // namespace qmtest
