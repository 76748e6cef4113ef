#pragma once
// A picture from a package, optionally nine-sliced (the border keeps its
// pixel size, the middle stretches), tinted and flipped.
#include <memory>

#include "gui/GObject.h"

namespace gui {

class NTexture;

class GImage : public GObject {
public:
    const char* TypeName() const override { return "GImage"; }
    const std::shared_ptr<NTexture>& Texture() const { return texture_; }
    void SetTexture(std::shared_ptr<NTexture> texture);
    // Nine-slice grid: the middle rectangle in texture pixels (width 0: none).
    const Rect& Scale9Grid() const { return scale9_; }
    void SetScale9Grid(const Rect& grid) {
        scale9_ = grid;
        Invalidate();
    }
    Color GetColor() const override { return color_; }
    void SetColor(Color color) override {
        color_ = color;
        Invalidate();
    }
    bool FlipX() const { return flipX_; }
    bool FlipY() const { return flipY_; }
    void SetFlip(bool x, bool y) {
        flipX_ = x;
        flipY_ = y;
    }

    void Draw(Painter& painter, const Matrix& parent, float parentAlpha) override;
    void SetupBeforeAdd(const nlohmann::json& desc) override;

private:
    std::shared_ptr<NTexture> texture_;
    Rect scale9_;
    Color color_;
    bool flipX_ = false, flipY_ = false;
};

// Draws a texture into a rectangle, nine-sliced when the grid is set (shared by images and loaders).
void DrawTextureIn(Painter& painter, const NTexture& texture, const Rect& scale9, const Rect& dest,
                   const Matrix& toRoot, Color tint, float alpha, bool grayed, bool flipX = false,
                   bool flipY = false);

}  // namespace gui
