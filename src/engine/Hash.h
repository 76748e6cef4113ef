#pragma once
// md5 and sha256 (lower-case hexadecimal), Base64 and GUIDs.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string Md5Hex(std::string_view data);
std::string Sha256Hex(std::string_view data);
// Compares two secrets without stopping at the first difference.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// md5 taken piece by piece as the bytes come; Hex may be read at any point
// and the stream goes on after it. A copy goes on from where it was made.
class Md5Stream {
public:
    Md5Stream();
    ~Md5Stream();
    Md5Stream(const Md5Stream& other);
    Md5Stream& operator=(const Md5Stream& other);
    void Update(const void* data, size_t length);
    // The digest of everything given so far, lower-case hexadecimal.
    std::string Hex() const;

private:
    struct Impl;
    Impl* impl_;
};
// Streams the file in chunks; nullopt when it cannot be read.
std::optional<std::string> Md5FileHex(const std::string& path);
std::string Base64Encode(std::string_view data);
// nullopt when the text is not valid Base64.
std::optional<std::string> Base64Decode(std::string_view text);
// A random (version 4) GUID, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lower case.
std::string NewGuid();

}  // namespace engine
