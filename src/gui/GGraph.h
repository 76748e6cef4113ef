#pragma once
// A rectangle: fill colour and an optional border. An empty graph (no fill,
// no border) draws nothing but still catches taps when touchable.
#include "gui/GObject.h"

namespace gui {

class GGraph : public GObject {
public:
    const char* TypeName() const override { return "GGraph"; }
    void DrawRect(float width, float height, float lineSize, Color lineColor, Color fillColor);
    Color GetColor() const override { return fillColor_; }
    void SetColor(Color color) override {
        fillColor_ = color;
        Invalidate();
    }
    float LineSize() const { return lineSize_; }
    Color LineColor() const { return lineColor_; }
    bool IsEmpty() const { return fillColor_.a == 0 && lineSize_ <= 0; }

    void Draw(Painter& painter, const Matrix& parent, float parentAlpha) override;
    void SetupBeforeAdd(const nlohmann::json& desc) override;

private:
    float lineSize_ = 0;
    Color lineColor_{0, 0, 0, 255};
    Color fillColor_{255, 255, 255, 255};
};

}  // namespace gui
