#pragma once
// md5 (lower-case hexadecimal), Base64 and GUIDs.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string Md5Hex(std::string_view data);
// Streams the file in chunks; nullopt when it cannot be read.
std::optional<std::string> Md5FileHex(const std::string& path);
std::string Base64Encode(std::string_view data);
// nullopt when the text is not valid Base64.
std::optional<std::string> Base64Decode(std::string_view text);
// A random (version 4) GUID, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lower case.
std::string NewGuid();

}  // namespace engine
