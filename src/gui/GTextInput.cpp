#include "gui/GTextInput.h"

#include <nlohmann/json.hpp>

#include "gui/DescReader.h"
#include "gui/GRoot.h"
#include "gui/Painter.h"

namespace gui {

GTextInput::GTextInput() {
    SetTouchable(true);
    autoSize_ = AutoSizeType::None;
}

bool GTextInput::Focused() const {
    return GRoot::HasInst() && GRoot::Inst().FocusedInput() == this;
}

void GTextInput::RequestFocus() {
    GRoot::Inst().SetFocus(this);
}

void GTextInput::InsertText(const std::string& utf8) {
    if (!editable_ || utf8.empty()) return;
    std::string add;
    for (char ch : utf8)
        if ((ch != '\n' && ch != '\r') || !singleLine_) add += ch;
    if (maxLength_ > 0) {
        const int room = maxLength_ - TextLayout::GlyphCount(text_);
        if (room <= 0) return;
        add = TextLayout::GlyphPrefix(add, room);
    }
    if (add.empty()) return;
    SetText(text_ + add);
    onChanged.Call(this);
}

void GTextInput::DeleteLastGlyph() {
    if (!editable_ || text_.empty()) return;
    const int n = TextLayout::GlyphCount(text_);
    SetText(TextLayout::GlyphPrefix(text_, n - 1));
    onChanged.Call(this);
}

std::vector<TextSpan> GTextInput::BuildSpans() const {
    if (text_.empty() && !prompt_.empty()) {
        TextStyle style = style_;
        style.color = {153, 153, 153, 255};
        return {TextSpan{prompt_, style, {}}};
    }
    if (password_) return {TextSpan{std::string(TextLayout::GlyphCount(text_), '*'), style_, {}}};
    return GTextField::BuildSpans();
}

void GTextInput::Draw(Painter& painter, const Matrix& parent, float parentAlpha) {
    dirty_ = true;  // the prompt shows or hides with the text
    GTextField::Draw(painter, parent, parentAlpha);
    if (Focused()) {
        // A caret after the text.
        const auto& layout = Layout();
        float x = 0, y = 0, h = static_cast<float>(style_.size);
        if (!layout.lines.empty() && !text_.empty()) {
            const TextLine& last = layout.lines.back();
            const Vec2 origin = LineOrigin(last);
            x = origin.x + last.width;
            y = origin.y;
            h = last.height;
        }
        painter.FillRect({x + 1, y, 2, h}, parent * LocalMatrix(), style_.color, parentAlpha * Alpha());
    }
}

void GTextInput::SetupBeforeAdd(const nlohmann::json& desc) {
    GTextField::SetupBeforeAdd(desc);
    if (!desc.is_object()) return;
    prompt_ = DescReader::String(desc, "prompt", prompt_);
    maxLength_ = DescReader::Int(desc, "maxLength", maxLength_);
    password_ = DescReader::Bool(desc, "password", password_);
    editable_ = DescReader::Bool(desc, "editable", editable_);
    SetTouchable(DescReader::Bool(desc, "touchable", true));
}

}  // namespace gui
