#include "gui/render/FontCache.h"

#include <SDL_ttf.h>

#include "engine/Log.h"
#include "gui/FontManager.h"

namespace gui {

FontCache::FontCache() {
    ttfReady_ = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!ttfReady_) engine::LogError(std::string("UI: cannot start the font library: ") + TTF_GetError());
}

FontCache::~FontCache() {
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    fonts_.clear();
}

static int StyleFlags(const TextStyle& style) {
    int flags = TTF_STYLE_NORMAL;
    if (style.bold) flags |= TTF_STYLE_BOLD;
    if (style.italic) flags |= TTF_STYLE_ITALIC;
    if (style.underline) flags |= TTF_STYLE_UNDERLINE;
    return flags;
}

std::string FontCache::Key(const TextStyle& style) {
    return FontManager::Inst().GetFontFile(style.font) + "|" + std::to_string(style.size) + "|" +
           std::to_string(StyleFlags(style));
}

TTF_Font* FontCache::Get(const TextStyle& style) {
    if (!ttfReady_) return nullptr;
    const std::string file = FontManager::Inst().GetFontFile(style.font);
    const int size = std::max(1, style.size);
    const int flags = StyleFlags(style);
    auto key = std::make_tuple(file, size, flags);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), size);
    if (!font) {
        if (!failed_[file]) engine::LogError("UI: cannot open font file '" + file + "': " + TTF_GetError());
        failed_[file] = true;
    } else {
        TTF_SetFontStyle(font, flags);
    }
    fonts_[key] = font;
    return font;
}

}  // namespace gui
