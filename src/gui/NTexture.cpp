#include "gui/NTexture.h"

#include <fstream>
#include <vector>

#include "engine/Log.h"
#include "gui/Pictures.h"

namespace gui {
namespace {

uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool PngSize(std::ifstream& in, int& w, int& h) {
    unsigned char header[24];
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (int i = 0; i < 8; ++i)
        if (header[i] != SIGNATURE[i]) return false;
    if (header[12] != 'I' || header[13] != 'H' || header[14] != 'D' || header[15] != 'R') return false;
    w = static_cast<int>(BigEndian32(header + 16));
    h = static_cast<int>(BigEndian32(header + 20));
    return w > 0 && h > 0;
}

bool JpegSize(std::ifstream& in, int& w, int& h) {
    in.seekg(0);
    unsigned char soi[2];
    if (!in.read(reinterpret_cast<char*>(soi), 2) || soi[0] != 0xFF || soi[1] != 0xD8) return false;
    while (in) {
        unsigned char marker[2];
        if (!in.read(reinterpret_cast<char*>(marker), 2)) return false;
        if (marker[0] != 0xFF) return false;
        while (marker[1] == 0xFF)
            if (!in.read(reinterpret_cast<char*>(&marker[1]), 1)) return false;
        const unsigned char m = marker[1];
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) continue;
        unsigned char lenBytes[2];
        if (!in.read(reinterpret_cast<char*>(lenBytes), 2)) return false;
        const int len = (lenBytes[0] << 8) | lenBytes[1];
        if (len < 2) return false;
        // Start-of-frame markers carry the size (not DHT C4, JPG C8, DAC CC).
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            unsigned char sof[5];
            if (!in.read(reinterpret_cast<char*>(sof), 5)) return false;
            h = (sof[1] << 8) | sof[2];
            w = (sof[3] << 8) | sof[4];
            return w > 0 && h > 0;
        }
        in.seekg(len - 2, std::ios::cur);
    }
    return false;
}

}  // namespace

bool NTexture::ReadImageSize(const std::string& path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    if (PngSize(in, width, height)) return true;
    in.clear();
    return JpegSize(in, width, height);
}

bool NTexture::Compress() {
    if (compressed_) return false;
    compressed_ = true;
    return true;
}

std::shared_ptr<NTexture> NTexture::FromFile(const std::string& path) {
    int w = 0, h = 0;
    if (!ReadImageSize(path, w, h)) {
        engine::LogWarning("UI: cannot read picture '" + path + "'");
        return nullptr;
    }
    // Story pictures (covers, backdrops, figures) come through here: their decoding starts now,
    // on a worker, so their first drawing finds them ready.
    Pictures::Preload(path);
    auto texture = std::make_shared<NTexture>(path, w, h);
    texture->decodeAhead_ = true;
    return texture;
}

}  // namespace gui
