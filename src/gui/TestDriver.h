#pragma once
// Drives the UI like a user, for tests and the automation hook: finds objects
// by a path of names from the root ("HomeView/tabs/btnStore"; each step a
// child's name, searched depth-first below the previous step), taps and drags
// them through the root's pointer input, types into inputs, and prints the
// visible tree as indented text.
#include <string>

#include "gui/GuiTypes.h"

namespace gui {

class GObject;
class GComponent;

class TestDriver {
public:
    // The object at the path, or nullptr. Only visible objects are found.
    static GObject* Find(const std::string& path);
    template <class T>
    static T* Find(const std::string& path) {
        return dynamic_cast<T*>(Find(path));
    }
    // Presses and releases at the object's centre. False when the object is
    // missing, hidden, or another object would get the press there.
    static bool Tap(const std::string& path);
    static bool Tap(GObject* obj);
    // Presses at the object's centre, moves by (dx, dy) in `steps` moves, one
    // frame apart (engine frames run between moves), and releases.
    static bool Drag(const std::string& path, float dx, float dy, int steps = 5);
    static bool Drag(GObject* obj, float dx, float dy, int steps = 5);
    // Press, move and release at root points, one frame between steps.
    static void DragAt(Vec2 from, Vec2 to, int steps = 5);
    // Focuses the input at the path and types the text.
    static bool TypeText(const std::string& path, const std::string& text);
    // One line per visible object: indent, type, name, position, size, text.
    static std::string DumpTree(const GObject* from = nullptr);
};

}  // namespace gui
