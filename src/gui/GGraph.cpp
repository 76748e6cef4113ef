#include "gui/GGraph.h"

#include <nlohmann/json.hpp>

#include "gui/DescReader.h"
#include "gui/Painter.h"

namespace gui {

void GGraph::DrawRect(float width, float height, float lineSize, Color lineColor, Color fillColor) {
    SetSize(width, height);
    lineSize_ = lineSize;
    lineColor_ = lineColor;
    fillColor_ = fillColor;
    Invalidate();
}

void GGraph::Draw(Painter& painter, const Matrix& parent, float parentAlpha) {
    const float alpha = parentAlpha * Alpha();
    if (alpha <= 0 || IsEmpty()) return;
    const Matrix m = parent * LocalMatrix();
    const Rect r{0, 0, Width(), Height()};
    auto gray = [&](Color c) {
        if (!Grayed()) return c;
        const uint8_t g = static_cast<uint8_t>((c.r * 30 + c.g * 59 + c.b * 11) / 100);
        return Color{g, g, g, c.a};
    };
    if (fillColor_.a > 0) painter.FillRect(r, m, gray(fillColor_), alpha);
    if (lineSize_ > 0 && lineColor_.a > 0) painter.StrokeRect(r, m, lineSize_, gray(lineColor_), alpha);
}

void GGraph::SetupBeforeAdd(const nlohmann::json& desc) {
    GObject::SetupBeforeAdd(desc);
    if (!desc.is_object()) return;
    fillColor_ = Color::FromHex(DescReader::String(desc, "fillColor", ""), fillColor_);
    lineColor_ = Color::FromHex(DescReader::String(desc, "lineColor", ""), lineColor_);
    lineSize_ = DescReader::Float(desc, "lineSize", lineSize_);
    if (DescReader::Bool(desc, "empty", false)) {
        fillColor_.a = 0;
        lineSize_ = 0;
    }
}

}  // namespace gui
