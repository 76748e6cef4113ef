#pragma once
// Relations keep an object placed against a target (its parent or a sibling)
// when the target moves or resizes: edges follow edges, sizes follow sizes.
// Only changes made after the relation was added are followed.
#include <string>
#include <vector>

namespace gui {

class GObject;

enum class RelationType {
    Left_Left,
    Left_Center,
    Left_Right,
    Center_Center,
    Right_Left,
    Right_Center,
    Right_Right,
    Top_Top,
    Top_Middle,
    Top_Bottom,
    Middle_Middle,
    Bottom_Top,
    Bottom_Middle,
    Bottom_Bottom,
    Width,
    Height,
    Size,
    // Stretch: the owner's edge follows the target's edge, the opposite edge stays.
    LeftExt_Left,
    LeftExt_Right,
    RightExt_Left,
    RightExt_Right,
    TopExt_Top,
    TopExt_Bottom,
    BottomExt_Top,
    BottomExt_Bottom,
};

class Relations {
public:
    explicit Relations(GObject* owner) : owner_(owner) {}
    ~Relations();
    void Add(GObject* target, RelationType type, bool usePercent = false);
    void Remove(GObject* target, RelationType type);
    void RemoveTarget(GObject* target);
    void Clear();
    bool IsEmpty() const { return items_.empty(); }
    bool Contains(GObject* target) const;
    // The target moved by (dx, dy) and/or resized by (dw, dh); `before` is its old size.
    void OnTargetChanged(GObject* target, float dx, float dy, float dw, float dh, float oldW, float oldH);
    // Parses "type,type" names as written in package files ("width,bottom-bottom").
    static bool ParseType(const std::string& name, RelationType& out);

private:
    struct Item {
        GObject* target;
        RelationType type;
        bool usePercent;
    };
    void Apply(const Item& item, float dx, float dy, float dw, float dh, float oldW, float oldH);
    GObject* owner_;
    std::vector<Item> items_;
};

}  // namespace gui
