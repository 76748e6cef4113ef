/*
 * Draws one texture inside a component's rectangle, plain or nine-sliced. A description or a
 * caller supplies the texture, grid, colour and flips, and these stay as members until Draw
 * combines them with the inherited matrix and alpha. Draw then passes everything to DrawTextureIn,
 * which holds no state and emits one quad or up to nine.
 */
#include "gui/GImage.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "gui/DescReader.h"
#include "gui/NTexture.h"
#include "gui/Painter.h"
#include "gui/UIPackage.h"

namespace gui {

void GImage::SetTexture(std::shared_ptr<NTexture> texture) {
    texture_ = std::move(texture);
    Invalidate();
    // The texture's size is adopted only while both dimensions are zero, so a size set earlier
    // survives a change of picture.
    if (texture_ && Width() == 0 && Height() == 0) SetSize(texture_->Width(), texture_->Height());
}

void DrawTextureIn(Painter& painter, const NTexture& texture, const Rect& scale9, const Rect& dest,
                   const Matrix& toRoot, Color tint, float alpha, bool grayed, bool flipX, bool flipY) {
    const float tw = static_cast<float>(texture.Width()), th = static_cast<float>(texture.Height());
    Matrix m = toRoot;
    if (flipX || flipY) {
        // Mirror inside the destination rectangle.
        Matrix flip{flipX ? -1.0f : 1.0f,
                    0,
                    0,
                    flipY ? -1.0f : 1.0f,
                    flipX ? 2 * dest.x + dest.width : 0,
                    flipY ? 2 * dest.y + dest.height : 0};
        // The flip is applied before toRoot, in the coordinates of dest. With dest.x = 10 and
        // width 100, x becomes 120 - x, so 10 and 110 swap and the rectangle stays in place.
        m = toRoot * flip;
    }
    if (scale9.width <= 0 || scale9.height <= 0) {
        painter.DrawTexture(texture, {0, 0, tw, th}, dest, m, tint, alpha, grayed);
        return;
    }
    // Borders keep their pixel size (shrunk evenly when the destination is smaller than them).
    float left = scale9.x, top = scale9.y;
    float right = tw - scale9.Right(), bottom = th - scale9.Bottom();
    float sx = 1, sy = 1;
    // Borders of 20 + 20 on a 30 wide destination give sx = 0.75, so each takes 15 and the middle
    // column gets width 0. The sum is above zero here, so the division is defined.
    if (left + right > dest.width && left + right > 0) sx = dest.width / (left + right);
    if (top + bottom > dest.height && top + bottom > 0) sy = dest.height / (top + bottom);
    const float srcX[4] = {0, scale9.x, scale9.Right(), tw};
    const float srcY[4] = {0, scale9.y, scale9.Bottom(), th};
    const float dstX[4] = {dest.x, dest.x + left * sx, dest.Right() - right * sx, dest.Right()};
    const float dstY[4] = {dest.y, dest.y + top * sy, dest.Bottom() - bottom * sy, dest.Bottom()};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const Rect src{srcX[c], srcY[r], srcX[c + 1] - srcX[c], srcY[r + 1] - srcY[r]};
            const Rect dst{dstX[c], dstY[r], dstX[c + 1] - dstX[c], dstY[r + 1] - dstY[r]};
            // Skips slices with no area, such as a missing border or a middle squeezed out by
            // shrinking.
            if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) continue;
            painter.DrawTexture(texture, src, dst, m, tint, alpha, grayed);
        }
}

void GImage::Draw(Painter& painter, const Matrix& parent, float parentAlpha) {
    const float alpha = parentAlpha * Alpha();
    if (!texture_ || alpha <= 0) return;
    DrawTextureIn(painter, *texture_, scale9_, {0, 0, Width(), Height()}, parent * LocalMatrix(), color_,
                  alpha, Grayed(), flipX_, flipY_);
}

void GImage::SetupBeforeAdd(const nlohmann::json& desc) {
    if (!desc.is_object()) return;
    // The picture first, so an authored size wins over the picture's.
    const std::string src = DescReader::String(desc, "src", "");
    if (!src.empty()) {
        // Package-relative names were resolved when the object was made.
        auto item = src.rfind("ui://", 0) == 0 ? UIPackage::GetItemPtr(src) : nullptr;
        if (item) {
            packageItem_ = item;
            scale9_ = {item->scale9[0], item->scale9[1], item->scale9[2], item->scale9[3]};
            SetTexture(item->Texture());
        }
    }
    GObject::SetupBeforeAdd(desc);
    // The present colour is passed as the fallback, so a description without a usable colour
    // leaves it alone.
    color_ = Color::FromHex(DescReader::String(desc, "color", ""), color_);
    const std::string flip = DescReader::String(desc, "flip", "");
    flipX_ = flip == "hz" || flip == "both";
    flipY_ = flip == "vt" || flip == "both";
}

}  // namespace gui
