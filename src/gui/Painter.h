#pragma once
// What the object tree needs of a renderer. Objects describe themselves in
// their local coordinates plus a transform to the painter's space (the
// renderer starts the tree with its own design-to-pixels transform, so
// clip rectangles are in that same space). The SDL renderer (gui/render)
// implements this; tests may record the calls.
#include <string>

#include "gui/GuiTypes.h"

namespace gui {

class NTexture;

struct TextStyle {
    std::string font;  // registered font name; empty = the default font
    int size = 24;
    Color color{0, 0, 0, 255};
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const TextStyle&) const = default;
};

class Painter {
public:
    virtual ~Painter() = default;
    virtual void FillRect(const Rect& local, const Matrix& toRoot, Color color, float alpha) = 0;
    virtual void StrokeRect(const Rect& local, const Matrix& toRoot, float lineSize, Color color,
                            float alpha) = 0;
    // Draws `source` (pixels of the texture) into `dest` (local coordinates).
    virtual void DrawTexture(const NTexture& texture, const Rect& source, const Rect& dest,
                             const Matrix& toRoot, Color tint, float alpha, bool grayed) = 0;
    // One run of text in one style; `origin` is the run's top-left in local coordinates.
    virtual void DrawText(const std::string& utf8, const TextStyle& style, Vec2 origin, const Matrix& toRoot,
                          float alpha) = 0;
    // Clip rectangles in painter space; pushes intersect with the current clip.
    virtual void PushClip(const Rect& rect) = 0;
    virtual void PopClip() = 0;
    // The current clip in painter space (objects wholly outside it may skip drawing).
    virtual Rect CurrentClip() const = 0;
};

}  // namespace gui
