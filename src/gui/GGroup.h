#pragma once
// A group of sibling objects: hiding the group hides its members, moving it
// moves them, and its bounds follow theirs. Members keep their own positions
// in the parent; the group is not their parent.
#include <vector>

#include "gui/GObject.h"

namespace gui {

class GGroup : public GObject {
public:
    const char* TypeName() const override { return "GGroup"; }
    // Members: siblings whose group is this one.
    std::vector<GObject*> Members() const;
    // Recomputes the group's bounds from its members.
    void UpdateBounds();

    GObject* HitTest(Vec2 local) override { return nullptr; }
    void Draw(Painter&, const Matrix&, float) override {}

protected:
    void HandlePositionChanged() override;
    void HandleVisibleChanged() override;

private:
    friend class GObject;
    bool updating_ = false;
    float lastX_ = 0, lastY_ = 0;
};

}  // namespace gui
