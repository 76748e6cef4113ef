// Secrets are masked in logged JSON wherever they sit; other text is kept.
#include <gtest/gtest.h>

#include "platform/LogMask.h"

namespace {

struct MaskCase {
    const char* in;
    const char* out;
};

TEST(LogMaskTest, SecretValuesAreMaskedAtAnyDepth) {
    const std::vector<MaskCase> cases = {
        {R"({"token":"abc","name":"Ann"})", R"({"token":"***","name":"Ann"})"},
        {R"({"purchaseToken":"x","order_id":"GPA.1"})", R"({"purchaseToken":"***","order_id":"GPA.1"})"},
        {R"({"account":{"AccessToken":"y","id":7}})", R"({"account":{"AccessToken":"***","id":7}})"},
        {R"([{"password":"p"},{"ok":1}])", R"([{"password":"***"},{"ok":1}])"},
        {R"({"client_secret":{"a":"b"}})", R"({"client_secret":"***"})"},
        {R"({"token":null})", R"({"token":null})"},
        {R"({"isClickClose":true})", R"({"isClickClose":true})"},
        {"plain text", "plain text"},
        {"", ""},
        {R"("just a string")", R"("just a string")"},
    };
    for (const auto& c : cases) EXPECT_EQ(LogMask::MaskJsonText(c.in), c.out) << c.in;
}

}  // namespace
