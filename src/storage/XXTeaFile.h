#pragma once
// A text kept in a file enciphered with XXTEA behind a 16-byte header:
//   0  "EncryptXX"   9  0x00   10  0xCC 0xCC   12  body length (int32, little-endian)
// The body is the UTF-8 text packed into little-endian words, then a word
// holding its byte count, all enciphered. The header is not checked on reading.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Result.h"

class XXTeaFile {
public:
    static constexpr int32_t s_nFileHeadLen = 16;
    static constexpr const char* s_strFileType = "EncryptXX";
    // The key text: the "encrypt.key" setting (43 characters); XXTEA uses its first 16 bytes.
    static std::string s_strKey();

    // False (with a log line) when the file could not be written or no key is set.
    static bool SaveFileByXXTea(const std::string& strName, const std::string& pData);
    // Empty text when the file is missing, unreadable or does not decipher.
    static std::string LoadFileByXXTea(const std::string& strName);
    static void ByteCopy(const std::vector<uint8_t>& Sdata, int32_t Sindex, std::vector<uint8_t>& Tdata,
                         int32_t Tindex, int32_t length);

    // The file's bytes for a text under a key (header and body), and the reverse.
    static std::vector<uint8_t> Encode(const std::string& text, const std::string& key);
    static engine::Result<std::string> Decode(const std::vector<uint8_t>& file, const std::string& key);
};
