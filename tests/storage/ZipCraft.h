#pragma once
// Builds small zip archives byte by byte, so tests can make the hostile ones
// a normal writer refuses to produce: climbing names, links, lying sizes, bombs.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/Deflate.h"

namespace zipcraft {

struct Entry {
    Entry(std::string name, std::string data, uint32_t mode = 0100644,
          std::optional<uint64_t> declaredSize = {})
        : name(std::move(name)), data(std::move(data)), mode(mode), declaredSize(declaredSize) {}
    std::string name;
    std::string data;
    uint32_t mode;                         // unix mode stored in the external attributes
    std::optional<uint64_t> declaredSize;  // announce another uncompressed size (zip64 when large)
    uint64_t zeros = 0;                    // above 0: the content is this many zero bytes, deflated
};

// An entry of `size` zero bytes, deflated as a zip bomb would be; the zeros never sit in memory whole.
inline Entry Zeros(std::string name, uint64_t size) {
    Entry entry(std::move(name), "");
    entry.zeros = size;
    return entry;
}

// Raw deflate of `size` zero bytes, and their CRC-32.
inline std::string DeflateZeros(uint64_t size, uint32_t& crc) {
    const std::string block(1 << 20, '\0');
    std::string out;
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    uLong sum = crc32(0, nullptr, 0);
    std::string chunk(1 << 16, '\0');
    uint64_t left = size;
    do {
        const uInt take = static_cast<uInt>(std::min<uint64_t>(left, block.size()));
        sum = crc32(sum, reinterpret_cast<const Bytef*>(block.data()), take);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
        z.avail_in = take;
        left -= take;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_out = static_cast<uInt>(chunk.size());
            deflate(&z, flush);
            out.append(chunk.data(), chunk.size() - z.avail_out);
        } while (z.avail_out == 0);
    } while (left > 0);
    deflateEnd(&z);
    crc = static_cast<uint32_t>(sum);
    return out;
}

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

// `out` followed by the central directory `central` of `count` records and its end record.
inline std::string WithCentral(std::string out, const std::string& central, size_t count) {
    const uint32_t cdOffset = static_cast<uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(count));
    Put16(out, static_cast<uint32_t>(count));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, cdOffset);
    Put16(out, 0);
    return out;
}

// Stored (uncompressed) entries, and deflated zeros.
inline std::string Build(const std::vector<Entry>& entries) {
    std::string out, central;
    for (const auto& e : entries) {
        const uint32_t offset = static_cast<uint32_t>(out.size());
        uint32_t crc = 0;
        const std::string stored = e.zeros > 0 ? DeflateZeros(e.zeros, crc) : e.data;
        if (e.zeros == 0) crc = Crc32(e.data);
        const uint32_t method = e.zeros > 0 ? 8 : 0;
        const uint64_t size = e.declaredSize.value_or(e.zeros > 0 ? e.zeros : e.data.size());
        const bool zip64 = size >= 0xFFFFFFFFu;
        const uint32_t size32 = zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
        std::string extra;
        if (zip64) {
            Put16(extra, 0x0001);
            Put16(extra, 16);
            Put64(extra, size);
            Put64(extra, stored.size());
        }
        Put32(out, 0x04034b50);
        Put16(out, zip64 ? 45 : 20);
        Put16(out, 0);
        Put16(out, method);
        Put16(out, 0);
        Put16(out, 0x21);
        Put32(out, crc);
        Put32(out, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(stored.size()));
        Put32(out, size32);
        Put16(out, static_cast<uint32_t>(e.name.size()));
        Put16(out, static_cast<uint32_t>(extra.size()));
        out += e.name + extra + stored;

        Put32(central, 0x02014b50);
        Put16(central, 0x0314);  // made on unix
        Put16(central, zip64 ? 45 : 20);
        Put16(central, 0);
        Put16(central, method);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, crc);
        Put32(central, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(stored.size()));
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
    return WithCentral(std::move(out), central, entries.size());
}

// Raw deflate of `data`.
inline std::string Deflate(const std::string& data) {
    return testzlib::Deflate(data, 9, -15, 9);
}

// One central-directory record of an archive laid out by hand.
struct Record {
    std::string name;
    uint32_t method = 0;  // 0 stored, 8 deflated
    uint32_t crc = 0;
    uint32_t compressed = 0;
    uint32_t size = 0;
    uint32_t offset = 0;  // of its local header
};

// One central directory record for `r` with general purpose `flags`.
inline void PutCentral(std::string& central, const Record& r, uint32_t flags) {
    Put32(central, 0x02014b50);
    Put16(central, 0x0314);
    Put16(central, 20);
    Put16(central, flags);
    Put16(central, r.method);
    Put16(central, 0);
    Put16(central, 0x21);
    Put32(central, r.crc);
    Put32(central, r.compressed);
    Put32(central, r.size);
    Put16(central, static_cast<uint32_t>(r.name.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0100644u << 16);
    Put32(central, r.offset);
    central += r.name;
}

inline std::string LocalHeader(const Record& r) {
    std::string out;
    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, r.method);
    Put16(out, 0);
    Put16(out, 0x21);
    Put32(out, r.crc);
    Put32(out, r.compressed);
    Put32(out, r.size);
    Put16(out, static_cast<uint32_t>(r.name.size()));
    Put16(out, 0);
    return out + r.name;
}

// `body` (local headers and data, as the records say) followed by a central
// directory of `records`, which may point anywhere: into one another's data too.
inline std::string Assemble(const std::string& body, const std::vector<Record>& records) {
    std::string out = body, central;
    for (const auto& r : records) {
        PutCentral(central, r, 0);
    }
    return WithCentral(std::move(out), central, records.size());
}

// `count` records that all point at one deflated entry of `data`: each looks
// like an ordinary file, together they expand count times over.
inline std::string SharedEntryBomb(const std::string& data, int count) {
    Record shared;
    shared.name = "f/0.bin";
    shared.method = 8;
    shared.crc = Crc32(data);
    const std::string deflated = Deflate(data);
    shared.compressed = static_cast<uint32_t>(deflated.size());
    shared.size = static_cast<uint32_t>(data.size());
    const std::string body = LocalHeader(shared) + deflated;
    std::vector<Record> records;
    for (int i = 0; i < count; ++i) {
        Record r = shared;
        r.name = "f/" + std::to_string(i) + ".bin";
        records.push_back(r);
    }
    return Assemble(body, records);
}

// A stored entry whose bytes hold a whole second entry, listed on its own too:
// no size lies, yet two files come out of one range of the archive.
inline std::string NestedEntry() {
    Record inner{"inner.txt", 0, Crc32("inner"), 5, 5, 0};
    Record outer{"outer.bin", 0, 0, 0, 0, 0};
    const std::string innerBytes = LocalHeader(inner) + "inner";
    const std::string outerData = std::string(16, 'p') + innerBytes + std::string(16, 'q');
    outer.crc = Crc32(outerData);
    outer.compressed = outer.size = static_cast<uint32_t>(outerData.size());
    const std::string outerHeader = LocalHeader(outer);
    inner.offset = static_cast<uint32_t>(outerHeader.size() + 16);
    return Assemble(outerHeader + outerData, {outer, inner});
}

// Entries whose CRC and sizes come after their data (general-purpose flag bit
// 3, a signed data descriptor), as a writer that cannot seek back makes them:
// the local header carries zeros, the central directory the real values.
inline std::string WithDescriptors(const std::vector<std::pair<std::string, std::string>>& files,
                                   bool deflated) {
    std::string out;
    std::vector<Record> records;
    for (const auto& [name, data] : files) {
        Record r{name,
                 deflated ? 8u : 0u,
                 Crc32(data),
                 0,
                 static_cast<uint32_t>(data.size()),
                 static_cast<uint32_t>(out.size())};
        const std::string stored = deflated ? Deflate(data) : data;
        r.compressed = static_cast<uint32_t>(stored.size());
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, 0x0008);
        Put16(out, r.method);
        Put16(out, 0);
        Put16(out, 0x21);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put16(out, static_cast<uint32_t>(name.size()));
        Put16(out, 0);
        out += name + stored;
        Put32(out, 0x08074b50);
        Put32(out, r.crc);
        Put32(out, r.compressed);
        Put32(out, r.size);
        records.push_back(r);
    }
    std::string central;
    for (const auto& r : records) {
        PutCentral(central, r, 0x0008);
    }
    return WithCentral(std::move(out), central, records.size());
}

inline void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace zipcraft
