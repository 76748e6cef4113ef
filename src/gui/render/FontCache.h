#pragma once
// TTF fonts opened on demand by (file, size, style), shared by the renderer
// and the text measurer so layout and drawing use the same metrics.
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "gui/Painter.h"

typedef struct _TTF_Font TTF_Font;

namespace gui {

class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font for a style (the registered file of style.font, else the
    // default font); nullptr when no font file opens.
    TTF_Font* Get(const TextStyle& style);
    // A text key of the font a style uses (for caches of rendered text).
    std::string Key(const TextStyle& style);

private:
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
    std::map<std::string, bool> failed_;
    bool ttfReady_ = false;
};

}  // namespace gui
