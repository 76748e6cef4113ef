#pragma once
// XXTEA (Corrected Block TEA, Wheeler and Needham 1998) over 32-bit words with a
// 128-bit key. Blocks of fewer than two words are left as they are, as the
// published algorithm does.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class Xxtea {
public:
    using Key = std::array<uint32_t, 4>;

    static void Encrypt(std::vector<uint32_t>& words, const Key& key);
    static void Decrypt(std::vector<uint32_t>& words, const Key& key);
    // The first 16 bytes of the text as little-endian words, a shorter text filled with zero bytes.
    static Key KeyFromText(std::string_view text);
};
