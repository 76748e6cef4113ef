#pragma once
// Fonts by name: a name maps to a TTF file the renderer opens. The default
// font is registered from the settings font.default and font.preferred (a
// file under the assets directory that setup fetches), else font.file.
#include <map>
#include <string>

#include "engine/Singleton.h"

namespace gui {

class FontManager : public engine::Singleton<FontManager> {
public:
    // False (and an error log) when the file does not exist.
    bool RegisterFont(const std::string& name, const std::string& file);
    // The file for a name; an unknown or empty name gives the default font's file.
    std::string GetFontFile(const std::string& name) const;
    bool HasFont(const std::string& name) const;
    // Registers font.default from its file (DefaultFontFile) and makes it the default font.
    bool RegisterDefaultFromSettings();
    // font.preferred (relative to the assets directory) when that file exists, else font.file.
    static std::string DefaultFontFile();

private:
    friend class engine::Singleton<FontManager>;
    FontManager() = default;
    std::map<std::string, std::string> fonts_;
};

}  // namespace gui
