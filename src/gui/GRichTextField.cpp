#include "gui/GRichTextField.h"

#include <cstdlib>

namespace gui {

GRichTextField::GRichTextField() {
    SetTouchable(true);
}

std::vector<TextSpan> GRichTextField::ParseMarkup(const std::string& markup, const TextStyle& base) {
    struct Open {
        std::string tag;
        TextStyle style;
        std::string link;
    };
    std::vector<Open> stack;
    std::vector<TextSpan> spans;
    TextStyle style = base;
    std::string link;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        if (!spans.empty() && spans.back().style == style && spans.back().link == link)
            spans.back().text += pending;
        else
            spans.push_back({pending, style, link});
        pending.clear();
    };
    size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] != '[') {
            pending += markup[i++];
            continue;
        }
        const size_t close = markup.find(']', i + 1);
        if (close == std::string::npos) {
            pending += markup.substr(i);
            break;
        }
        const std::string body = markup.substr(i + 1, close - i - 1);
        const bool closing = !body.empty() && body[0] == '/';
        std::string name = closing ? body.substr(1) : body;
        std::string value;
        if (!closing) {
            const size_t eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
        }
        bool handled = false;
        if (closing) {
            if (!stack.empty() && stack.back().tag == name) {
                flush();
                style = stack.back().style;
                link = stack.back().link;
                stack.pop_back();
                handled = true;
            }
        } else if (name == "br" && value.empty()) {
            pending += '\n';
            handled = true;
        } else {
            TextStyle next = style;
            std::string nextLink = link;
            bool known = true;
            if (name == "b" && value.empty())
                next.bold = true;
            else if (name == "i" && value.empty())
                next.italic = true;
            else if (name == "u" && value.empty())
                next.underline = true;
            else if (name == "color") {
                Color c;
                known = Color::Parse(value, c);
                next.color = c;
            } else if (name == "size") {
                char* end = nullptr;
                const long size = std::strtol(value.c_str(), &end, 10);
                known = !value.empty() && end && *end == 0 && size > 0;
                next.size = static_cast<int>(size);
            } else if (name == "font" && !value.empty())
                next.font = value;
            else if (name == "url") {
                nextLink = value.empty() ? std::string("link") : value;
                next.underline = true;
            } else
                known = false;
            if (known) {
                flush();
                stack.push_back({name, style, link});
                style = next;
                link = nextLink;
                handled = true;
            }
        }
        if (handled) {
            i = close + 1;
        } else {
            pending += '[';
            i += 1;
        }
    }
    flush();
    if (spans.empty()) spans.push_back({"", base, {}});
    return spans;
}

std::vector<TextSpan> GRichTextField::BuildSpans() const {
    return ParseMarkup(text_, style_);
}

std::string GRichTextField::PlainText() const {
    std::string out;
    for (auto& s : BuildSpans()) out += s.text;
    return out;
}

std::string GRichTextField::LinkAt(Vec2 local) {
    const auto& layout = Layout();
    for (const TextLine& line : layout.lines) {
        const Vec2 origin = LineOrigin(line);
        if (local.y < origin.y || local.y >= origin.y + line.height) continue;
        for (const TextRun& run : line.runs)
            if (!run.link.empty() && local.x >= origin.x + run.x && local.x < origin.x + run.x + run.width)
                return run.link;
    }
    return {};
}

GObject* GRichTextField::HitTest(Vec2 local) {
    return GObject::HitTest(local);
}

}  // namespace gui
