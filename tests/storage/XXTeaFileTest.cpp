#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/Settings.h"
#include "storage/FilesTestSupport.h"
#include "storage/PathUtil.h"
#include "storage/Util.h"
#include "storage/XXTeaFile.h"
#include "storage/Xxtea.h"

namespace {

const std::string KEY = "Quillmoor-test-key-0123456789abcdefghijklm";  // 43 characters

class XXTeaFileTest : public filestest::DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        engine::Settings::Inst().Set("encrypt.key", KEY);
    }
    static std::vector<uint8_t> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
    }
};

TEST(XxteaCipher, MatchesThePublishedVectorAndReverses) {
    // All-zero key and two zero words enciphered: bytes ab 04 37 05 80 8c 5d 57.
    std::vector<uint32_t> block{0, 0};
    Xxtea::Encrypt(block, {0, 0, 0, 0});
    EXPECT_EQ(block, (std::vector<uint32_t>{0x053704ABu, 0x575D8C80u}));
    Xxtea::Decrypt(block, {0, 0, 0, 0});
    EXPECT_EQ(block, (std::vector<uint32_t>{0, 0}));

    const Xxtea::Key key = Xxtea::KeyFromText(KEY);
    for (size_t n : {2u, 3u, 7u, 64u}) {
        std::vector<uint32_t> words(n);
        for (size_t i = 0; i < n; ++i) words[i] = static_cast<uint32_t>(i * 2654435761u);
        auto copy = words;
        Xxtea::Encrypt(words, key);
        EXPECT_NE(words, copy) << n;
        Xxtea::Decrypt(words, key);
        EXPECT_EQ(words, copy) << n;
    }
}

TEST(XxteaCipher, KeyTakesTheFirstSixteenBytesLittleEndianPaddedWithZeros) {
    EXPECT_EQ(Xxtea::KeyFromText("ABCDEFGHIJKLMNOPQRST"),
              (Xxtea::Key{0x44434241u, 0x48474645u, 0x4C4B4A49u, 0x504F4E4Du}));
    EXPECT_EQ(Xxtea::KeyFromText("abcde"), (Xxtea::Key{0x64636261u, 0x65u, 0, 0}));
}

TEST_F(XXTeaFileTest, FileLayoutByTextLength) {
    struct Case {
        std::string text;
        size_t fileSize;
    };
    const Case cases[] = {{"", 16},      {"a", 24},        {"abcd", 24},
                          {"hello", 28}, {"12345678", 28}, {"123456789", 32}};
    for (const auto& c : cases) {
        std::string path = PathUtil::DataPath() + "enc/sub/" + std::to_string(c.text.size()) + ".dat";
        ASSERT_TRUE(XXTeaFile::SaveFileByXXTea(path, c.text));
        auto bytes = Bytes(path);
        ASSERT_EQ(bytes.size(), c.fileSize) << c.text;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 9), "EncryptXX");
        EXPECT_EQ(bytes[9], 0x00);
        EXPECT_EQ(bytes[10], 0xCC);
        EXPECT_EQ(bytes[11], 0xCC);
        EXPECT_EQ(Word(bytes, 12), c.fileSize - 16) << c.text;
        EXPECT_EQ(XXTeaFile::LoadFileByXXTea(path), c.text);
    }
}

TEST_F(XXTeaFileTest, BodyIsTheEncipheredWordsWithTheByteCountLast) {
    std::string path = PathUtil::DataPath() + "known.dat";
    ASSERT_TRUE(XXTeaFile::SaveFileByXXTea(path, "hello"));
    auto bytes = Bytes(path);
    std::vector<uint32_t> words{Word(bytes, 16), Word(bytes, 20), Word(bytes, 24)};
    Xxtea::Decrypt(words, Xxtea::KeyFromText(KEY));
    EXPECT_EQ(words, (std::vector<uint32_t>{0x6C6C6568u, 0x0000006Fu, 5u}));
}

TEST_F(XXTeaFileTest, RoundTripsAnyTextThroughUtilToo) {
    const std::string texts[] = {"x", "plain ascii text",
                                 "h\xC3\xA9llo w\xC3\xB6rld \xE2\x82\xAC \xF0\x9F\x98\x80",
                                 std::string("nul\0inside", 10), std::string(10000, 'z')};
    int i = 0;
    for (const auto& text : texts) {
        std::string path = PathUtil::DataPath() + "rt" + std::to_string(i++);
        ASSERT_TRUE(Util::SaveFileByXXTea(path, text));
        EXPECT_EQ(Util::LoadFileByXXTea(path), text);
    }
}

TEST_F(XXTeaFileTest, TheHeaderIsNotExaminedOnReading) {
    std::string path = PathUtil::DataPath() + "tag.dat";
    ASSERT_TRUE(XXTeaFile::SaveFileByXXTea(path, "still readable"));
    auto bytes = Bytes(path);
    std::memcpy(bytes.data(), "OtherTagX", 9);
    bytes[12] = 0x7F;  // a wrong stored length as well
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_EQ(XXTeaFile::LoadFileByXXTea(path), "still readable");
}

TEST_F(XXTeaFileTest, UnreadableFilesGiveEmptyTextWithAnErrorLine) {
    std::string dir = PathUtil::DataPath();
    EXPECT_EQ(XXTeaFile::LoadFileByXXTea(dir + "missing.dat"), "");
    EXPECT_EQ(log->Errors(), 0u) << "a missing file is no error";

    ASSERT_TRUE(XXTeaFile::SaveFileByXXTea(dir + "good.dat", "some secret text"));
    auto good = Bytes(dir + "good.dat");
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"body not whole words", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"body cut by a word", std::vector<uint8_t>(good.begin(), good.end() - 4)},
    };
    for (const auto& c : cases) {
        std::string path = dir + c.name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
        size_t before = log->Count(engine::LogLevel::Error, "read " + path + " error:") +
                        log->Count(engine::LogLevel::Info, "read " + path + " error:");
        EXPECT_EQ(XXTeaFile::LoadFileByXXTea(path), "") << c.name;
        size_t after = log->Count(engine::LogLevel::Error, "read " + path + " error:") +
                       log->Count(engine::LogLevel::Info, "read " + path + " error:");
        EXPECT_EQ(after, before + 1) << c.name;
    }

    engine::Settings::Inst().Set("encrypt.key", "a different key of the same length here.....");
    EXPECT_EQ(XXTeaFile::LoadFileByXXTea(dir + "good.dat"), "");
}

TEST_F(XXTeaFileTest, WithoutAKeySettingNothingIsWritten) {
    engine::Settings::Inst().Set("encrypt.key", "");
    std::string path = PathUtil::DataPath() + "nokey.dat";
    EXPECT_FALSE(XXTeaFile::SaveFileByXXTea(path, "text"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(XXTeaFileTest, ByteCopySkipsACopyOutOfRange) {
    std::vector<uint8_t> source{1, 2, 3, 4}, target(4, 0);
    XXTeaFile::ByteCopy(source, 1, target, 0, 3);
    EXPECT_EQ(target, (std::vector<uint8_t>{2, 3, 4, 0}));
    XXTeaFile::ByteCopy(source, 2, target, 0, 3);
    EXPECT_EQ(target, (std::vector<uint8_t>{2, 3, 4, 0}));
}

}  // namespace
