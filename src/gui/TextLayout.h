#pragma once
// Lays styled text out in lines: wraps at spaces (or anywhere in a word too
// long for a line) when a width is given, breaks at '\n', and keeps glyph
// counts so a typing effect can show only the first N glyphs.
#include <string>
#include <vector>

#include "gui/Painter.h"

namespace gui {

struct TextSpan {
    std::string text;  // UTF-8
    TextStyle style;
    std::string link;  // link id of a [url] span, empty otherwise
};

struct TextRun {
    std::string text;
    TextStyle style;
    std::string link;
    float x = 0;  // relative to the line's left edge
    float width = 0;
    int firstGlyph = 0;  // index of the run's first glyph in the whole text
    int glyphCount = 0;
};

struct TextLine {
    std::vector<TextRun> runs;
    float y = 0;
    float width = 0;
    float height = 0;
};

struct TextLayoutResult {
    std::vector<TextLine> lines;
    float width = 0;  // widest line
    float height = 0;
    int glyphCount = 0;
};

class TextLayout {
public:
    // maxWidth <= 0: no wrapping. lineSpacing: extra pixels between lines.
    static TextLayoutResult Build(const std::vector<TextSpan>& spans, float maxWidth, float lineSpacing,
                                  float letterSpacing = 0);
    // Number of UTF-8 code points.
    static int GlyphCount(const std::string& utf8);
    // The first `count` code points.
    static std::string GlyphPrefix(const std::string& utf8, int count);
};

}  // namespace gui
