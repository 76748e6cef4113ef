#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/Hash.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

struct Md5Case {
    std::string data, hex;
};
const Md5Case MD5_CASES[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
};

TEST(HashTest, Md5OfBufferAndFileAgree) {
    qmtest::TempDir dir;
    for (const auto& c : MD5_CASES) {
        EXPECT_EQ(Md5Hex(c.data), c.hex) << c.data;
        EXPECT_EQ(Md5FileHex(dir.Write("f.bin", c.data)), c.hex) << c.data;
    }
}

// Taken piece by piece, read half-way, copied and carried on: the digest is
// always that of the bytes given so far.
TEST(HashTest, Md5StreamAgreesWithTheWholeBufferWhereverItIsCutOrCopied) {
    for (const auto& c : MD5_CASES) {
        for (size_t cut = 0; cut <= c.data.size(); ++cut) {
            Md5Stream stream;
            stream.Update(c.data.data(), cut);
            EXPECT_EQ(stream.Hex(), Md5Hex(c.data.substr(0, cut)));
            Md5Stream copy = stream;
            stream.Update(c.data.data() + cut, c.data.size() - cut);
            EXPECT_EQ(stream.Hex(), c.hex) << c.data << " cut at " << cut;
            copy.Update(c.data.data() + cut, c.data.size() - cut);
            EXPECT_EQ(copy.Hex(), c.hex) << "the copy goes on from where it was made";
        }
    }
}

TEST(HashTest, Md5OfFileSpanningManyChunksMatchesWholeBuffer) {
    qmtest::TempDir dir;
    std::string big;
    for (int i = 0; big.size() < 1'000'003; ++i)
        big += static_cast<char>(i * 131 % 251);  // not a chunk multiple
    EXPECT_EQ(Md5FileHex(dir.Write("big.bin", big)), Md5Hex(big));
    EXPECT_EQ(Md5FileHex(dir.File("missing.bin")), std::nullopt);
    EXPECT_EQ(Md5FileHex(dir.Path()), std::nullopt) << "a directory is not a readable file";
}

TEST(HashTest, Base64RoundTrips) {
    struct Case {
        std::string plain, encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\0", 3), "//4A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.plain), c.encoded);
        EXPECT_EQ(Base64Decode(c.encoded), c.plain) << c.encoded;
    }
}

TEST(HashTest, Base64DecodeAcceptsLineBreaksAndMissingPaddingRejectsTheRest) {
    struct Case {
        std::string text;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"Zg", "f"},
        {"Zm8", "fo"},
        {"Zm9v\nYmFy", "foobar"},
        {"Zm9vYg==\r\n", "foob"},
        {"Z", std::nullopt},
        {"Zg=", std::nullopt},
        {"Zg===", std::nullopt},
        {"=Zg=", std::nullopt},
        {"Zg==Zg==", std::nullopt},
        {"Zm 9v", std::nullopt},
        {"Zm9v!", std::nullopt},
        {"Zm9v-_", std::nullopt},  // URL alphabet is not this one
    };
    for (const auto& c : cases) EXPECT_EQ(Base64Decode(c.text), c.want) << '"' << c.text << '"';
}

TEST(HashTest, GuidsAreVersionFourAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string g = NewGuid();
        ASSERT_EQ(g.size(), 36u);
        for (int dash : {8, 13, 18, 23}) EXPECT_EQ(g[dash], '-') << g;
        EXPECT_EQ(g[14], '4') << g;
        EXPECT_NE(std::string("89ab").find(g[19]), std::string::npos) << g;
        EXPECT_EQ(g.find_first_not_of("0123456789abcdef-"), std::string::npos) << g;
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
