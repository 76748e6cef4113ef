#include "gui/GTextField.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "gui/DescReader.h"
#include "gui/Painter.h"
#include "gui/TextMeasurer.h"

namespace gui {

GTextField::GTextField() {
    SetTouchable(false);
}

void GTextField::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    MarkDirty();
}

void GTextField::SetStyle(const TextStyle& style) {
    style_ = style;
    MarkDirty();
}

void GTextField::SetFont(const std::string& font) {
    style_.font = font;
    MarkDirty();
}

void GTextField::SetFontSize(int size) {
    style_.size = std::max(1, size);
    MarkDirty();
}

void GTextField::SetColor(Color color) {
    style_.color = color;
    MarkDirty();
}

void GTextField::SetBold(bool bold) {
    style_.bold = bold;
    MarkDirty();
}

void GTextField::SetAlign(AlignType align) {
    align_ = align;
    Invalidate();
}
void GTextField::SetVerticalAlign(VertAlignType align) {
    verticalAlign_ = align;
    Invalidate();
}

void GTextField::SetAutoSize(AutoSizeType autoSize) {
    autoSize_ = autoSize;
    MarkDirty();
}

void GTextField::SetSingleLine(bool singleLine) {
    singleLine_ = singleLine;
    MarkDirty();
}

void GTextField::SetLineSpacing(float spacing) {
    lineSpacing_ = spacing;
    MarkDirty();
}

void GTextField::SetLetterSpacing(float spacing) {
    letterSpacing_ = spacing;
    MarkDirty();
}

void GTextField::SetStroke(int size, Color color) {
    strokeSize_ = size;
    strokeColor_ = color;
    Invalidate();
}

void GTextField::SetVisibleGlyphs(int count) {
    count = count < 0 ? -1 : count;
    if (count == visibleGlyphs_) return;
    visibleGlyphs_ = count;
    Invalidate();
}

int GTextField::GlyphCount() {
    return Layout().glyphCount;
}

Vec2 GTextField::TextSize() {
    const auto& l = Layout();
    return {l.width, l.height};
}

const TextLayoutResult& GTextField::Layout() {
    if (dirty_) UpdateLayout();
    return layout_;
}

std::string GTextField::LaidOutText() const {
    std::string out;
    for (auto& s : BuildSpans())
        for (char ch : s.text)
            if (ch != '\r') out += ch;
    return out;
}

std::vector<TextSpan> GTextField::BuildSpans() const {
    TextStyle style = style_;
    return {TextSpan{text_, style, {}}};
}

void GTextField::MarkDirty() {
    dirty_ = true;
    Invalidate();
    // Auto-sized fields must know their size at once: callers lay out around them.
    if (autoSize_ == AutoSizeType::Both || autoSize_ == AutoSizeType::Height) UpdateLayout();
}

void GTextField::UpdateLayout() {
    dirty_ = false;
    const bool wrap = !singleLine_ && autoSize_ != AutoSizeType::Both;
    layout_ = TextLayout::Build(BuildSpans(), wrap ? Width() : 0, lineSpacing_, letterSpacing_);
    shrinkScale_ = 1;
    if (updatingSize_) return;
    updatingSize_ = true;
    if (autoSize_ == AutoSizeType::Both) {
        SetSize(std::ceil(layout_.width), std::ceil(layout_.height));
    } else if (autoSize_ == AutoSizeType::Height) {
        SetSize(Width(), std::ceil(layout_.height));
    } else if (autoSize_ == AutoSizeType::Shrink) {
        float scale = 1;
        if (layout_.width > Width() && layout_.width > 0) scale = std::min(scale, Width() / layout_.width);
        if (layout_.height > Height() && layout_.height > 0)
            scale = std::min(scale, Height() / layout_.height);
        shrinkScale_ = scale;
    }
    updatingSize_ = false;
}

void GTextField::HandleSizeChanged() {
    if (updatingSize_) return;
    dirty_ = true;
    if (autoSize_ == AutoSizeType::Height) UpdateLayout();
}

Vec2 GTextField::LineOrigin(const TextLine& line) const {
    const float scale = shrinkScale_;
    const float boxW = Width() / scale, boxH = Height() / scale;
    float x = 0;
    if (align_ == AlignType::Center)
        x = (boxW - line.width) / 2;
    else if (align_ == AlignType::Right)
        x = boxW - line.width;
    float y = 0;
    if (verticalAlign_ == VertAlignType::Middle)
        y = (boxH - layout_.height) / 2;
    else if (verticalAlign_ == VertAlignType::Bottom)
        y = boxH - layout_.height;
    return {std::floor(x), std::floor(y + line.y)};
}

void GTextField::Draw(Painter& painter, const Matrix& parent, float parentAlpha) {
    const float alpha = parentAlpha * Alpha();
    if (alpha <= 0 || visibleGlyphs_ == 0) return;
    Layout();
    Matrix m = parent * LocalMatrix();
    if (shrinkScale_ != 1) m = m * Matrix{shrinkScale_, 0, 0, shrinkScale_, 0, 0};
    for (const TextLine& line : layout_.lines) {
        const Vec2 origin = LineOrigin(line);
        for (const TextRun& run : line.runs) {
            std::string text = run.text;
            if (visibleGlyphs_ >= 0) {
                const int shown = visibleGlyphs_ - run.firstGlyph;
                if (shown <= 0) return;
                if (shown < run.glyphCount) text = TextLayout::GlyphPrefix(run.text, shown);
            }
            while (!text.empty() && text.back() == ' ') text.pop_back();
            if (text.empty()) continue;
            TextStyle style = run.style;
            if (Grayed()) {
                const uint8_t g = static_cast<uint8_t>(
                    (style.color.r * 30 + style.color.g * 59 + style.color.b * 11) / 100);
                style.color = {g, g, g, style.color.a};
            }
            painter.DrawText(text, style, {origin.x + run.x, origin.y}, m, alpha);
        }
    }
}

void GTextField::SetupBeforeAdd(const nlohmann::json& desc) {
    GObject::SetupBeforeAdd(desc);
    if (!desc.is_object()) return;
    updatingSize_ = true;  // one layout at the end
    style_.font = DescReader::String(desc, "font", style_.font);
    style_.size = DescReader::Int(desc, "fontSize", style_.size);
    style_.color = Color::FromHex(DescReader::String(desc, "color", ""), style_.color);
    style_.bold = DescReader::Bool(desc, "bold", style_.bold);
    style_.italic = DescReader::Bool(desc, "italic", style_.italic);
    style_.underline = DescReader::Bool(desc, "underline", style_.underline);
    align_ = ParseAlign(DescReader::String(desc, "align", ""), align_);
    verticalAlign_ = ParseVertAlign(DescReader::String(desc, "valign", ""), verticalAlign_);
    const std::string autoSize = DescReader::String(desc, "autoSize", "");
    if (autoSize == "none") autoSize_ = AutoSizeType::None;
    if (autoSize == "both") autoSize_ = AutoSizeType::Both;
    if (autoSize == "height") autoSize_ = AutoSizeType::Height;
    if (autoSize == "shrink") autoSize_ = AutoSizeType::Shrink;
    // A field given a size and no auto-size keeps the size.
    if (autoSize.empty() && desc.contains("size")) autoSize_ = AutoSizeType::None;
    singleLine_ = DescReader::Bool(desc, "singleLine", singleLine_);
    lineSpacing_ = DescReader::Float(desc, "lineSpacing", lineSpacing_);
    letterSpacing_ = DescReader::Float(desc, "letterSpacing", letterSpacing_);
    if (const nlohmann::json* stroke = DescReader::Object(desc, "stroke"))
        SetStroke(DescReader::Int(*stroke, "size", 1),
                  Color::FromHex(DescReader::String(*stroke, "color", ""), strokeColor_));
    text_ = DescReader::String(desc, "text", text_);
    updatingSize_ = false;
    MarkDirty();
    sourceSize_ = Size();
}

}  // namespace gui
