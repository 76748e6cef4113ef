#include "storage/XXTeaFile.h"

#include <cstring>
#include <filesystem>

#include "engine/Settings.h"
#include "storage/FileUtil.h"
#include "storage/Util.h"
#include "storage/Xxtea.h"

namespace {

void PutWord(std::vector<uint8_t>& out, size_t at, uint32_t word) {
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<uint8_t>(word >> (8 * k));
}

uint32_t GetWord(const std::vector<uint8_t>& in, size_t at) {
    uint32_t word = 0;
    for (int k = 0; k < 4; ++k) word |= static_cast<uint32_t>(in[at + k]) << (8 * k);
    return word;
}

}  // namespace

std::string XXTeaFile::s_strKey() {
    return engine::Settings::Inst().GetString("encrypt.key");
}

std::vector<uint8_t> XXTeaFile::Encode(const std::string& text, const std::string& key) {
    std::vector<uint8_t> file(s_nFileHeadLen, 0);
    std::memcpy(file.data(), s_strFileType, 9);
    file[9] = 0x00;
    file[10] = 0xCC;
    file[11] = 0xCC;
    if (text.empty()) return file;

    const size_t length = text.size();
    std::vector<uint32_t> words((length + 3) / 4 + 1, 0);
    for (size_t i = 0; i < length; ++i)
        words[i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * (i % 4));
    words.back() = static_cast<uint32_t>(length);
    Xxtea::Encrypt(words, Xxtea::KeyFromText(key));

    const size_t bodyLength = words.size() * 4;
    PutWord(file, 12, static_cast<uint32_t>(bodyLength));
    file.resize(s_nFileHeadLen + bodyLength);
    for (size_t w = 0; w < words.size(); ++w) PutWord(file, s_nFileHeadLen + 4 * w, words[w]);
    return file;
}

engine::Result<std::string> XXTeaFile::Decode(const std::vector<uint8_t>& file, const std::string& key) {
    if (file.size() < static_cast<size_t>(s_nFileHeadLen))
        return engine::Error{-1, "shorter than its header"};
    const size_t bodyLength = file.size() - s_nFileHeadLen;
    if (bodyLength == 0) return std::string();
    if (bodyLength % 4 != 0 || bodyLength < 8)
        return engine::Error{-1, "body of " + std::to_string(bodyLength) + " bytes is not whole words"};
    std::vector<uint32_t> words(bodyLength / 4);
    for (size_t w = 0; w < words.size(); ++w) words[w] = GetWord(file, s_nFileHeadLen + 4 * w);
    Xxtea::Decrypt(words, Xxtea::KeyFromText(key));
    const uint32_t length = words.back();
    const size_t capacity = (words.size() - 1) * 4;
    // A count past the body means a wrong key or a damaged body.
    if (length > capacity)
        return engine::Error{-1, "byte count " + std::to_string(length) + " does not fit a body of " +
                                     std::to_string(bodyLength)};
    std::string text(length, '\0');
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(words[i / 4] >> (8 * (i % 4)));
    return text;
}

bool XXTeaFile::SaveFileByXXTea(const std::string& strName, const std::string& pData) {
    const std::string key = s_strKey();
    if (key.empty()) {
        Util::LogError("read " + strName + " error:no \"encrypt.key\" setting");
        return false;
    }
    // FileUtil writes beside the target and renames, so a failed write keeps the old file.
    if (!FileUtil::WriteBytes(strName, Encode(pData, key))) {
        Util::LogError("read " + strName + " error:the file could not be written");
        return false;
    }
    return true;
}

std::string XXTeaFile::LoadFileByXXTea(const std::string& strName) {
    if (!FileUtil::HasFile(strName)) return "";
    const std::string key = s_strKey();
    if (key.empty()) {
        Util::LogError("read " + strName + " error:no \"encrypt.key\" setting");
        return "";
    }
    auto bytes = FileUtil::ReadBytes(strName);
    if (!bytes) {
        Util::LogError("read " + strName + " error:the file could not be read");
        return "";
    }
    auto text = Decode(*bytes, key);
    if (!text) {
        Util::LogError("read " + strName + " error:" + text.Err().message);
        return "";
    }
    return std::move(text.Value());
}

void XXTeaFile::ByteCopy(const std::vector<uint8_t>& Sdata, int32_t Sindex, std::vector<uint8_t>& Tdata,
                         int32_t Tindex, int32_t length) {
    if (Sindex < 0 || Tindex < 0 || length < 0 || static_cast<size_t>(Sindex) + length > Sdata.size() ||
        static_cast<size_t>(Tindex) + length > Tdata.size()) {
        Util::LogError("ByteCopy:index out of range");
        return;
    }
    std::memcpy(Tdata.data() + Tindex, Sdata.data() + Sindex, static_cast<size_t>(length));
}
