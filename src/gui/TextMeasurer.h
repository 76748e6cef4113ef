#pragma once
// Measures text for layout. The renderer installs one backed by the real
// fonts; without it an estimate is used (headless tests), so sizes there are
// deterministic but only roughly those of the real glyphs.
#include <memory>
#include <string>

#include "gui/Painter.h"

namespace gui {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width of one line of text in this style.
    virtual float Width(const std::string& utf8, const TextStyle& style) = 0;
    // Height of a line in this style.
    virtual float LineHeight(const TextStyle& style) = 0;

    static TextMeasurer& Get();
    // nullptr restores the estimate.
    static void Install(std::shared_ptr<TextMeasurer> measurer);
};

// The estimate: Latin glyphs 0.55 em wide (bold 0.6), wide scripts 1 em, lines 1.25 em.
class EstimateTextMeasurer : public TextMeasurer {
public:
    float Width(const std::string& utf8, const TextStyle& style) override;
    float LineHeight(const TextStyle& style) override;
};

}  // namespace gui
