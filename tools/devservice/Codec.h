#pragma once
// Digests, random tokens and Base64 for the service.
#include <optional>
#include <string>
#include <string_view>

namespace devservice {

// md5 of a file as lower-case hexadecimal; nullopt when it cannot be read.
std::optional<std::string> Md5FileHex(const std::string& path);
std::string Sha256Hex(std::string_view data);
// bytes of OS randomness as lower-case hexadecimal (2 characters per byte).
std::string RandomHex(size_t bytes);
bool ConstantTimeEquals(std::string_view a, std::string_view b);

std::string Base64Encode(std::string_view data);
// nullopt for text that is not Base64. Blanks are read as "+": a "+" in a
// query value arrives as a blank when the client did not escape it.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace devservice
