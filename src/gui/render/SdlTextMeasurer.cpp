#include "gui/render/SdlTextMeasurer.h"

#include <SDL_ttf.h>

#include "gui/render/FontCache.h"

namespace gui {

float SdlTextMeasurer::Width(const std::string& utf8, const TextStyle& style) {
    if (utf8.empty()) return 0;
    TTF_Font* font = fonts_->Get(style);
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return estimate_.Width(utf8, style);
    return static_cast<float>(w);
}

float SdlTextMeasurer::LineHeight(const TextStyle& style) {
    TTF_Font* font = fonts_->Get(style);
    if (!font) return estimate_.LineHeight(style);
    return static_cast<float>(TTF_FontLineSkip(font));
}

}  // namespace gui
