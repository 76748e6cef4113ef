#include "gui/TextLayout.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "gui/TextMeasurer.h"

namespace gui {
namespace {

int Utf8Length(unsigned char ch) {
    if (ch >= 0xF0) return 4;
    if (ch >= 0xE0) return 3;
    if (ch >= 0xC0) return 2;
    return 1;
}

// One unit of wrapping: a word with its trailing spaces, a newline, or a wide glyph.
struct Piece {
    std::string text;
    size_t span;
    bool newline = false;
    bool breakAfter = true;
};

std::vector<Piece> Split(const std::vector<TextSpan>& spans) {
    std::vector<Piece> pieces;
    for (size_t s = 0; s < spans.size(); ++s) {
        const std::string& t = spans[s].text;
        std::string cur;
        auto flush = [&](bool breakAfter) {
            if (!cur.empty()) pieces.push_back({cur, s, false, breakAfter});
            cur.clear();
        };
        for (size_t i = 0; i < t.size();) {
            const unsigned char ch = static_cast<unsigned char>(t[i]);
            const int len = std::min<int>(Utf8Length(ch), static_cast<int>(t.size() - i));
            if (ch == '\n') {
                flush(true);
                pieces.push_back({"", s, true, true});
                i += 1;
                continue;
            }
            if (ch == '\r') {
                i += 1;
                continue;
            }
            if (len >= 3) {
                // Wide scripts break between any two glyphs.
                flush(true);
                pieces.push_back({t.substr(i, len), s, false, true});
                i += len;
                continue;
            }
            cur.append(t, i, len);
            i += len;
            if (ch == ' ' && (i >= t.size() || t[i] != ' ')) flush(true);
        }
        // A word continuing into the next span (a style change inside a word) stays joined.
        flush(!cur.empty() ? false : true);
        if (!pieces.empty() && pieces.back().span == s && !pieces.back().newline) {
            const std::string& last = pieces.back().text;
            const bool endsWithSpace = !last.empty() && last.back() == ' ';
            const bool wide = !last.empty() && Utf8Length(static_cast<unsigned char>(last[0])) >= 3;
            pieces.back().breakAfter = endsWithSpace || wide || s + 1 == spans.size();
        }
    }
    return pieces;
}

}  // namespace

int TextLayout::GlyphCount(const std::string& utf8) {
    int n = 0;
    for (size_t i = 0; i < utf8.size(); i += Utf8Length(static_cast<unsigned char>(utf8[i]))) ++n;
    return n;
}

std::string TextLayout::GlyphPrefix(const std::string& utf8, int count) {
    size_t i = 0;
    for (int n = 0; n < count && i < utf8.size(); ++n) i += Utf8Length(static_cast<unsigned char>(utf8[i]));
    return utf8.substr(0, std::min(i, utf8.size()));
}

TextLayoutResult TextLayout::Build(const std::vector<TextSpan>& spans, float maxWidth, float lineSpacing,
                                   float letterSpacing) {
    TextMeasurer& m = TextMeasurer::Get();
    TextLayoutResult result;
    std::vector<Piece> pieces = Split(spans);

    TextLine line;
    float lineX = 0;
    int glyph = 0;
    float y = 0;
    // Blanks at a run's edges are measured on their own: a measurer that counts
    // only ink would drop the blank between a word and the link after it.
    std::vector<std::pair<TextStyle, float>> blanks;
    auto blankWidth = [&](const TextStyle& style) {
        for (const auto& [s, w] : blanks)
            if (s == style) return w;
        const float w = std::max(0.0f, m.Width("a a", style) - m.Width("aa", style));
        blanks.emplace_back(style, w);
        return w;
    };
    auto measure = [&](const std::string& text, const TextStyle& style) {
        const size_t first = text.find_first_not_of(' ');
        const size_t edges =
            first == std::string::npos ? text.size() : first + text.size() - 1 - text.find_last_not_of(' ');
        float w = letterSpacing * GlyphCount(text);
        if (first != std::string::npos)
            w += m.Width(edges ? text.substr(first, text.find_last_not_of(' ') - first + 1) : text, style);
        if (edges) w += static_cast<float>(edges) * blankWidth(style);
        return w;
    };
    auto lineHeightOf = [&](const TextLine& l, const TextStyle& fallback) {
        float h = 0;
        for (auto& r : l.runs) h = std::max(h, m.LineHeight(r.style));
        return h > 0 ? h : m.LineHeight(fallback);
    };
    const TextStyle defaultStyle = spans.empty() ? TextStyle{} : spans.front().style;
    TextStyle lastStyle = defaultStyle;
    auto endLine = [&]() {
        // Trailing spaces do not count towards the line's width.
        if (!line.runs.empty()) {
            TextRun& last = line.runs.back();
            std::string trimmed = last.text;
            while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
            line.width = last.x + measure(trimmed, last.style);
        } else {
            line.width = 0;
        }
        line.height = lineHeightOf(line, lastStyle);
        line.y = y;
        y += line.height + lineSpacing;
        result.width = std::max(result.width, line.width);
        result.lines.push_back(std::move(line));
        line = TextLine{};
        lineX = 0;
    };
    auto append = [&](const std::string& text, size_t spanIndex) {
        const TextSpan& span = spans[spanIndex];
        const float w = measure(text, span.style);
        const int count = GlyphCount(text);
        if (!line.runs.empty() && line.runs.back().style == span.style &&
            line.runs.back().link == span.link) {
            line.runs.back().text += text;
            line.runs.back().width += w;
            line.runs.back().glyphCount += count;
        } else {
            TextRun run;
            run.text = text;
            run.style = span.style;
            run.link = span.link;
            run.x = lineX;
            run.width = w;
            run.firstGlyph = glyph;
            run.glyphCount = count;
            line.runs.push_back(std::move(run));
        }
        lineX += w;
        glyph += count;
        lastStyle = span.style;
    };

    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (p.newline) {
            endLine();
            glyph += 1;  // the newline is a glyph of the text
            continue;
        }
        const TextStyle& style = spans[p.span].style;
        std::string trimmed = p.text;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        const float w = measure(trimmed, style);
        if (maxWidth > 0 && lineX > 0 && lineX + w > maxWidth + 0.01f) endLine();
        if (maxWidth > 0 && w > maxWidth + 0.01f) {
            // A word longer than a line is cut between glyphs.
            std::string rest = p.text;
            while (!rest.empty()) {
                std::string part;
                size_t used = 0;
                while (used < rest.size()) {
                    const int len = Utf8Length(static_cast<unsigned char>(rest[used]));
                    std::string next = part + rest.substr(used, len);
                    if (!part.empty() && lineX + measure(next, style) > maxWidth + 0.01f) break;
                    part = next;
                    used += len;
                }
                append(part, p.span);
                rest.erase(0, used);
                if (!rest.empty()) endLine();
            }
            continue;
        }
        append(p.text, p.span);
    }
    endLine();
    result.height = std::max(0.0f, y - lineSpacing);
    result.glyphCount = glyph;
    return result;
}

}  // namespace gui
