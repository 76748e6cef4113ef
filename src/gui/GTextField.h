#pragma once
// Plain text: font, size, colour, alignment, line spacing, auto-size (grow
// both ways, grow in height, shrink the font to fit, or none) and single line.
// The number of glyphs shown can be limited (the typing effect uses this).
#include <string>
#include <vector>

#include "gui/GObject.h"
#include "gui/TextLayout.h"

namespace gui {

class GTextField : public GObject {
public:
    GTextField();
    const char* TypeName() const override { return "GTextField"; }
    std::string Text() const override { return text_; }
    void SetText(const std::string& text) override;

    const TextStyle& Style() const { return style_; }
    void SetStyle(const TextStyle& style);
    // Empty: the default font.
    void SetFont(const std::string& font);
    void SetFontSize(int size);
    int FontSize() const { return style_.size; }
    Color GetColor() const override { return style_.color; }
    void SetColor(Color color) override;
    void SetBold(bool bold);
    AlignType Align() const { return align_; }
    void SetAlign(AlignType align);
    VertAlignType VerticalAlign() const { return verticalAlign_; }
    void SetVerticalAlign(VertAlignType align);
    AutoSizeType AutoSize() const { return autoSize_; }
    void SetAutoSize(AutoSizeType autoSize);
    bool SingleLine() const { return singleLine_; }
    void SetSingleLine(bool singleLine);
    float LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float spacing);
    float LetterSpacing() const { return letterSpacing_; }
    void SetLetterSpacing(float spacing);
    // Outline drawn around glyphs (0: none).
    int StrokeSize() const { return strokeSize_; }
    Color StrokeColor() const { return strokeColor_; }
    void SetStroke(int size, Color color);

    // Shows only the first `count` glyphs (-1: all). Layout and size are those of the full text.
    void SetVisibleGlyphs(int count);
    int VisibleGlyphs() const { return visibleGlyphs_; }
    int GlyphCount();
    // Size of the laid-out text.
    Vec2 TextSize();
    const TextLayoutResult& Layout();
    // The shown characters without markup (what the glyph counts refer to).
    std::string LaidOutText() const;

    void Draw(Painter& painter, const Matrix& parent, float parentAlpha) override;
    void SetupBeforeAdd(const nlohmann::json& desc) override;

protected:
    void HandleSizeChanged() override;
    // The styled spans of the text (rich text parses its markup here).
    virtual std::vector<TextSpan> BuildSpans() const;
    void MarkDirty();
    void UpdateLayout();
    // Where line `line` starts, for alignment.
    Vec2 LineOrigin(const TextLine& line) const;

    std::string text_;
    TextStyle style_;
    AlignType align_ = AlignType::Left;
    VertAlignType verticalAlign_ = VertAlignType::Top;
    AutoSizeType autoSize_ = AutoSizeType::Both;
    bool singleLine_ = false;
    float lineSpacing_ = 3;
    float letterSpacing_ = 0;
    int strokeSize_ = 0;
    Color strokeColor_{0, 0, 0, 255};
    int visibleGlyphs_ = -1;
    TextLayoutResult layout_;
    float shrinkScale_ = 1;
    bool dirty_ = true;
    bool updatingSize_ = false;
};

}  // namespace gui
