#pragma once
// Text measured with the real fonts (installed while an SDL renderer exists).
#include <memory>

#include "gui/TextMeasurer.h"

namespace gui {

class FontCache;

class SdlTextMeasurer : public TextMeasurer {
public:
    explicit SdlTextMeasurer(std::shared_ptr<FontCache> fonts) : fonts_(std::move(fonts)) {}
    float Width(const std::string& utf8, const TextStyle& style) override;
    float LineHeight(const TextStyle& style) override;

private:
    std::shared_ptr<FontCache> fonts_;
    EstimateTextMeasurer estimate_;
};

}  // namespace gui
