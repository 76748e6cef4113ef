#include "gui/TestDriver.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/Log.h"
#include "engine/Loop.h"
#include "gui/GComponent.h"
#include "gui/GRoot.h"
#include "gui/GTextInput.h"

namespace gui {
namespace {

GObject* FindBelow(GComponent* from, const std::string& name) {
    for (auto& c : from->Children()) {
        if (!c->InternalVisible()) continue;
        if (c->Name() == name) return c.get();
        if (auto* com = dynamic_cast<GComponent*>(c.get()))
            if (GObject* found = FindBelow(com, name)) return found;
    }
    return nullptr;
}

Vec2 CenterOf(GObject* obj) {
    return obj->LocalToGlobal(Vec2{obj->Width() / 2, obj->Height() / 2});
}

bool Reaches(GObject* obj, Vec2 point) {
    GObject* hit = GRoot::Inst().HitTestAt(point);
    auto* com = dynamic_cast<GComponent*>(obj);
    if (hit == obj || (com && com->IsAncestorOf(hit))) return true;
    engine::LogWarning(
        "TestDriver: '" + obj->NamePath() + "' is covered by " +
        (hit ? std::string(hit->TypeName()) + " '" + hit->NamePath() + "'" : std::string("nothing")));
    return false;
}

void Dump(const GObject* obj, int depth, std::ostringstream& out) {
    char place[96];
    std::snprintf(place, sizeof place, " (%g,%g %gx%g)", obj->X(), obj->Y(), obj->Width(), obj->Height());
    out << std::string(depth * 2, ' ') << obj->TypeName() << " '" << obj->Name() << "'" << place;
    const std::string text = obj->Text();
    if (!text.empty()) out << " \"" << text << "\"";
    if (!obj->Touchable()) out << " untouchable";
    if (obj->Alpha() < 1) out << " alpha=" << obj->Alpha();
    out << '\n';
    if (auto* com = dynamic_cast<const GComponent*>(obj))
        for (auto& c : com->Children())
            if (c->InternalVisible()) Dump(c.get(), depth + 1, out);
}

}  // namespace

GObject* TestDriver::Find(const std::string& path) {
    GObject* cur = &GRoot::Inst();
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty()) continue;
        auto* com = dynamic_cast<GComponent*>(cur);
        if (!com) return nullptr;
        cur = FindBelow(com, part);
        if (!cur) return nullptr;
    }
    return cur == &GRoot::Inst() ? nullptr : cur;
}

bool TestDriver::Tap(const std::string& path) {
    GObject* obj = Find(path);
    if (!obj) {
        engine::LogWarning("TestDriver: nothing visible at '" + path + "'");
        return false;
    }
    return Tap(obj);
}

bool TestDriver::Tap(GObject* obj) {
    if (!obj || !obj->OnStage() || !obj->InternalVisible()) return false;
    const Vec2 p = CenterOf(obj);
    if (!Reaches(obj, p)) return false;
    GRoot::Inst().OnPointerDown(p);
    GRoot::Inst().OnPointerUp(p);
    return true;
}

bool TestDriver::Drag(const std::string& path, float dx, float dy, int steps) {
    GObject* obj = Find(path);
    return obj && Drag(obj, dx, dy, steps);
}

bool TestDriver::Drag(GObject* obj, float dx, float dy, int steps) {
    if (!obj || !obj->OnStage()) return false;
    const Vec2 from = CenterOf(obj);
    if (!Reaches(obj, from)) return false;
    DragAt(from, {from.x + dx, from.y + dy}, steps);
    return true;
}

void TestDriver::DragAt(Vec2 from, Vec2 to, int steps) {
    steps = std::max(1, steps);
    GRoot::Inst().OnPointerDown(from);
    for (int i = 1; i <= steps; ++i) {
        engine::RunFrames(1);
        const float t = static_cast<float>(i) / steps;
        GRoot::Inst().OnPointerMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    GRoot::Inst().OnPointerUp(to);
}

bool TestDriver::TypeText(const std::string& path, const std::string& text) {
    auto* input = Find<GTextInput>(path);
    if (!input) return false;
    GRoot::Inst().SetFocus(input);
    input->InsertText(text);
    return true;
}

std::string TestDriver::DumpTree(const GObject* from) {
    std::ostringstream out;
    Dump(from ? from : &GRoot::Inst(), 0, out);
    return out.str();
}

}  // namespace gui
