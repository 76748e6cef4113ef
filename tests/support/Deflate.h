#pragma once
// zlib's deflate of a whole string in one call. `windowBits` picks the
// wrapping as zlib reads it: -15 raw (zip entries), 31 gzip, 15 zlib.
#include <zlib.h>

#include <string>

namespace testzlib {

inline std::string Deflate(const std::string& data, int level, int windowBits, int memLevel) {
    std::string out(compressBound(static_cast<uLong>(data.size())) + 64, '\0');
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace testzlib
