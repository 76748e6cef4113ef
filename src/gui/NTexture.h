#pragma once
// A picture: a file with its pixel size (read from the file's header, so the
// headless core knows sizes without decoding). The renderer keeps its own
// decoded copy in `rendererData`.
#include <memory>
#include <string>

#include "gui/GuiTypes.h"

namespace gui {

// How sampling treats coordinates outside the picture.
enum class TextureWrapMode { Repeat, Clamp };

class NTexture {
public:
    NTexture(std::string path, int width, int height)
        : path_(std::move(path)), width_(width), height_(height) {}
    // nullptr (and a warning) when the file is missing or is no PNG or JPEG.
    static std::shared_ptr<NTexture> FromFile(const std::string& path);
    // Reads the pixel size of a PNG or JPEG file; false when unreadable.
    static bool ReadImageSize(const std::string& path, int& width, int& height);

    const std::string& Path() const { return path_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Vec2 Size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

    TextureWrapMode WrapMode() const { return wrapMode_; }
    void SetWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }
    // Marks the picture for the GPU's compressed format (high quality). A picture
    // is compressed once: a second call does nothing and returns false.
    bool Compress();
    bool Compressed() const { return compressed_; }

    mutable std::shared_ptr<void> rendererData;
    // Made from a file whose decoding went ahead on a worker (FromFile): until it is
    // ready the renderer draws nothing in its place, never decoding it over a frame.
    bool DecodeAhead() const { return decodeAhead_; }

private:
    std::string path_;
    int width_;
    int height_;
    TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
    bool compressed_ = false;
    bool decodeAhead_ = false;
};

}  // namespace gui
