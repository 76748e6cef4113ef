#include "gui/TextMeasurer.h"

namespace gui {
namespace {
std::shared_ptr<TextMeasurer>& Installed() {
    static std::shared_ptr<TextMeasurer> measurer;
    return measurer;
}
EstimateTextMeasurer& Estimate() {
    static EstimateTextMeasurer estimate;
    return estimate;
}
}  // namespace

TextMeasurer& TextMeasurer::Get() {
    if (Installed()) return *Installed();
    return Estimate();
}

void TextMeasurer::Install(std::shared_ptr<TextMeasurer> measurer) {
    Installed() = std::move(measurer);
}

float EstimateTextMeasurer::Width(const std::string& utf8, const TextStyle& style) {
    const float em = static_cast<float>(style.size);
    float width = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char ch = static_cast<unsigned char>(utf8[i]);
        int len = 1;
        if (ch >= 0xF0)
            len = 4;
        else if (ch >= 0xE0)
            len = 3;
        else if (ch >= 0xC0)
            len = 2;
        // Three- and four-byte sequences are mostly wide scripts (CJK) and emoji.
        if (len >= 3)
            width += em;
        else if (ch == ' ')
            width += em * 0.3f;
        else
            width += em * (style.bold ? 0.6f : 0.55f);
        i += len;
    }
    return width;
}

float EstimateTextMeasurer::LineHeight(const TextStyle& style) {
    return static_cast<float>(style.size) * 1.25f;
}

}  // namespace gui
