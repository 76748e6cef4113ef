#include "gui/FontManager.h"

#include <filesystem>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "gui/UIConfig.h"

namespace gui {

bool FontManager::RegisterFont(const std::string& name, const std::string& file) {
    std::error_code ec;
    if (name.empty() || !std::filesystem::is_regular_file(file, ec)) {
        engine::LogError("UI: font '" + name + "' not registered: no file '" + file + "'");
        return false;
    }
    fonts_[name] = file;
    return true;
}

bool FontManager::HasFont(const std::string& name) const {
    return fonts_.count(name) > 0;
}

std::string FontManager::GetFontFile(const std::string& name) const {
    if (auto it = fonts_.find(name); it != fonts_.end()) return it->second;
    const std::string fallback = UIConfig::Inst().defaultFont;
    if (auto it = fonts_.find(fallback); it != fonts_.end()) return it->second;
    return DefaultFontFile();
}

std::string FontManager::DefaultFontFile() {
    const std::string preferred = engine::Settings::Inst().GetString("font.preferred");
    if (!preferred.empty()) {
        std::filesystem::path path(preferred);
        if (path.is_relative()) path = std::filesystem::path(engine::AssetsDir()) / path;
        std::error_code ec;
        // Setup may not have fetched it (no network): the system font stands in.
        if (std::filesystem::is_regular_file(path, ec)) return path.string();
    }
    return engine::Settings::Inst().GetString("font.file");
}

bool FontManager::RegisterDefaultFromSettings() {
    const std::string name = engine::Settings::Inst().GetString("font.default", "Mulish-Medium");
    if (!RegisterFont(name, DefaultFontFile())) return false;
    UIConfig::Inst().defaultFont = name;
    return true;
}

}  // namespace gui
