#pragma once
// An editable text field: tapping it gives it the keyboard focus; typed text
// (from the renderer's text input events, or the test driver) is inserted at
// the end, Backspace removes the last glyph. A prompt shows while it is empty.
#include "gui/GTextField.h"

namespace gui {

class GTextInput : public GTextField {
public:
    GTextInput();
    const char* TypeName() const override { return "GTextInput"; }
    const std::string& PromptText() const { return prompt_; }
    void SetPromptText(const std::string& prompt) { prompt_ = prompt; }
    // 0: no limit (in glyphs).
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length) { maxLength_ = length; }
    bool Editable() const { return editable_; }
    void SetEditable(bool editable) { editable_ = editable; }
    bool Password() const { return password_; }
    void SetPassword(bool password) { password_ = password; }
    bool Focused() const;
    void RequestFocus();

    // Input from the keyboard: inserts text (respecting the length limit) and fires onChanged.
    void InsertText(const std::string& utf8);
    void DeleteLastGlyph();

    void Draw(Painter& painter, const Matrix& parent, float parentAlpha) override;
    void SetupBeforeAdd(const nlohmann::json& desc) override;

    EventListener onChanged;
    EventListener onFocusIn;
    EventListener onFocusOut;

protected:
    std::vector<TextSpan> BuildSpans() const override;

private:
    std::string prompt_;
    int maxLength_ = 0;
    bool editable_ = true;
    bool password_ = false;
};

}  // namespace gui
