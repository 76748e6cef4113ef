#include "storage/Xxtea.h"

namespace {

constexpr uint32_t DELTA = 0x9E3779B9u;

inline uint32_t Mix(uint32_t y, uint32_t z, uint32_t sum, uint32_t p, uint32_t e, const Xxtea::Key& key) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}

}  // namespace

void Xxtea::Encrypt(std::vector<uint32_t>& v, const Key& key) {
    const uint32_t n = static_cast<uint32_t>(v.size());
    if (n < 2) return;
    uint32_t rounds = 6 + 52 / n;
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    while (rounds-- > 0) {
        sum += DELTA;
        uint32_t e = (sum >> 2) & 3;
        uint32_t p = 0;
        for (; p < n - 1; ++p) {
            uint32_t y = v[p + 1];
            z = v[p] += Mix(y, z, sum, p, e, key);
        }
        uint32_t y = v[0];
        z = v[n - 1] += Mix(y, z, sum, p, e, key);
    }
}

void Xxtea::Decrypt(std::vector<uint32_t>& v, const Key& key) {
    const uint32_t n = static_cast<uint32_t>(v.size());
    if (n < 2) return;
    uint32_t rounds = 6 + 52 / n;
    uint32_t sum = rounds * DELTA;
    uint32_t y = v[0];
    while (rounds-- > 0) {
        uint32_t e = (sum >> 2) & 3;
        uint32_t p = n - 1;
        for (; p > 0; --p) {
            uint32_t z = v[p - 1];
            y = v[p] -= Mix(y, z, sum, p, e, key);
        }
        uint32_t z = v[n - 1];
        y = v[0] -= Mix(y, z, sum, p, e, key);
        sum -= DELTA;
    }
}

Xxtea::Key Xxtea::KeyFromText(std::string_view text) {
    Key key{0, 0, 0, 0};
    for (size_t i = 0; i < 16 && i < text.size(); ++i)
        key[i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * (i % 4));
    return key;
}
