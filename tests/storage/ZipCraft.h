#pragma once
// Builds small zip archives byte by byte, so tests can make the hostile ones
// a normal writer refuses to produce: climbing names, links, lying sizes.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zipcraft {

struct Entry {
    Entry(std::string name, std::string data, uint32_t mode = 0100644, std::optional<uint64_t> declaredSize = {})
        : name(std::move(name)), data(std::move(data)), mode(mode), declaredSize(declaredSize) {}
    std::string name;
    std::string data;
    uint32_t mode;                        // unix mode stored in the external attributes
    std::optional<uint64_t> declaredSize;  // announce another uncompressed size (zip64 when large)
};

inline uint32_t Crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
inline void Put64(std::string& out, uint64_t v) {
    Put32(out, static_cast<uint32_t>(v));
    Put32(out, static_cast<uint32_t>(v >> 32));
}

// Stored (uncompressed) entries.
inline std::string Build(const std::vector<Entry>& entries) {
    std::string out, central;
    for (const auto& e : entries) {
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t crc = Crc32(e.data);
        const uint64_t size = e.declaredSize.value_or(e.data.size());
        const bool zip64 = size >= 0xFFFFFFFFu;
        const uint32_t size32 = zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
        std::string extra;
        if (zip64) {
            Put16(extra, 0x0001);
            Put16(extra, 16);
            Put64(extra, size);
            Put64(extra, e.data.size());
        }
        Put32(out, 0x04034b50);
        Put16(out, zip64 ? 45 : 20);
        Put16(out, 0);
        Put16(out, 0);  // stored
        Put16(out, 0);
        Put16(out, 0x21);
        Put32(out, crc);
        Put32(out, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(e.data.size()));
        Put32(out, size32);
        Put16(out, static_cast<uint32_t>(e.name.size()));
        Put16(out, static_cast<uint32_t>(extra.size()));
        out += e.name + extra + e.data;

        Put32(central, 0x02014b50);
        Put16(central, 0x0314);  // made on unix
        Put16(central, zip64 ? 45 : 20);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, crc);
        Put32(central, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(e.data.size()));
        Put32(central, size32);
        Put16(central, static_cast<uint32_t>(e.name.size()));
        Put16(central, static_cast<uint32_t>(extra.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, e.mode << 16);
        Put32(central, offset);
        central += e.name + extra;
    }
    const uint32_t cdOffset = static_cast<uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, cdOffset);
    Put16(out, 0);
    return out;
}

inline void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace zipcraft
