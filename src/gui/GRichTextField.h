#pragma once
// Text with markup: [b]..[/b], [i]..[/i], [u]..[/u], [color=#RRGGBB]..[/color],
// [size=N]..[/size], [font=Name]..[/font], [url=id]..[/url] (a link; a tap on it
// fires onClickLink with the id) and [br] for a line break. Tags nest; an
// unknown or unbalanced tag is shown as text.
#include "gui/GTextField.h"

namespace gui {

class GRichTextField : public GTextField {
public:
    GRichTextField();
    const char* TypeName() const override { return "GRichTextField"; }
    // Parses markup into styled spans starting from `base`.
    static std::vector<TextSpan> ParseMarkup(const std::string& markup, const TextStyle& base);
    // The text without markup.
    std::string PlainText() const;
    // The link id at a local point, or empty.
    std::string LinkAt(Vec2 local);

    GObject* HitTest(Vec2 local) override;
    EventListener onClickLink;

protected:
    std::vector<TextSpan> BuildSpans() const override;
};

}  // namespace gui
