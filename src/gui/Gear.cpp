#include "gui/Gear.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "gui/Controller.h"
#include "gui/DescReader.h"
#include "gui/GComponent.h"
#include "gui/GObject.h"
#include "gui/GTween.h"

namespace gui {
namespace {
// Gear values are absent (null: the fallback) or of the gear's own shape.
Vec2 JsonVec(const nlohmann::json& v, const std::string& field, Vec2 fallback) {
    float xy[2];
    if (v.is_null() || DescReader::NumberArray(v, field, xy, 2, 2) != 2) return fallback;
    return {xy[0], xy[1]};
}

void ReadTexts(const nlohmann::json& desc, std::map<std::string, std::string>& values) {
    if (const nlohmann::json* all = DescReader::Object(desc, "values"))
        for (auto& [k, v] : all->items()) {
            if (v.is_string())
                values[k] = v.get<std::string>();
            else
                DescReader::Report("values." + k, "is no text, left out");
        }
}
}  // namespace

void GearBase::SetController(Controller* c) {
    controller_ = c;
}

std::string GearBase::CurrentPageId() const {
    return controller_ ? controller_->SelectedPageId() : std::string();
}

void GearBase::ReadCommon(const nlohmann::json& desc) {
    tween = DescReader::Bool(desc, "tween", false);
    tweenDuration = DescReader::Float(desc, "duration", tweenDuration);
    tweenEase = ParseEase(DescReader::String(desc, "ease", "QuadOut"));
}

std::unique_ptr<GearBase> GearBase::Create(GObject* owner, const std::string& typeName, GearType& type) {
    if (typeName == "display") {
        type = GearType::Display;
        return std::make_unique<GearDisplay>(owner);
    }
    if (typeName == "xy") {
        type = GearType::XY;
        return std::make_unique<GearXY>(owner);
    }
    if (typeName == "size") {
        type = GearType::Size;
        return std::make_unique<GearSize>(owner);
    }
    if (typeName == "look") {
        type = GearType::Look;
        return std::make_unique<GearLook>(owner);
    }
    if (typeName == "color") {
        type = GearType::Color;
        return std::make_unique<GearColor>(owner);
    }
    if (typeName == "text") {
        type = GearType::Text;
        return std::make_unique<GearText>(owner);
    }
    if (typeName == "icon") {
        type = GearType::Icon;
        return std::make_unique<GearIcon>(owner);
    }
    return nullptr;
}

// Display: "pages": ["0", "2"] (page ids or names).
bool GearDisplay::Connected() const {
    if (!controller_) return true;
    const std::string id = controller_->SelectedPageId();
    const std::string name = controller_->SelectedPage();
    return std::find(pages.begin(), pages.end(), id) != pages.end() ||
           std::find(pages.begin(), pages.end(), name) != pages.end();
}

void GearDisplay::Apply() {
    const bool hidden = !Connected();
    if (owner_->gearHidden_ == hidden) return;
    owner_->gearHidden_ = hidden;
    owner_->Invalidate(true);
    owner_->HandleVisibleChanged();
    if (owner_->Parent()) owner_->Parent()->SetBoundsChangedFlag();
}

void GearDisplay::Setup(const nlohmann::json& desc) {
    ReadCommon(desc);
    if (const nlohmann::json* all = DescReader::Array(desc, "pages"))
        for (auto& p : *all) {
            if (p.is_string())
                pages.push_back(p.get<std::string>());
            else
                DescReader::Report("pages", "holds an entry that is no text, left out");
        }
}

// Values keyed by page id or page name: "values": {"up": [0, 0], "1": [10, 20]}.
template <class Map>
static auto FindValue(const Map& values, const Controller* c) -> decltype(&values.begin()->second) {
    if (!c) return nullptr;
    if (auto it = values.find(c->SelectedPageId()); it != values.end()) return &it->second;
    if (auto it = values.find(c->SelectedPage()); it != values.end()) return &it->second;
    return nullptr;
}

void GearXY::Apply() {
    const Vec2* v = FindValue(values, controller_);
    const Vec2 target = v ? *v : defaultValue;
    // A slide still running from the page before would carry the object on past this value.
    GTween::Kill(owner_, TweenPropType::Position, false);
    if (tween && !disableAllTweenEffect && owner_->OnStage()) {
        if (owner_->Position() != target) owner_->TweenMove(target, tweenDuration)->SetEase(tweenEase);
        return;
    }
    owner_->SetXY(target.x, target.y);
}

void GearXY::Setup(const nlohmann::json& desc) {
    ReadCommon(desc);
    defaultValue = JsonVec(DescReader::Any(desc, "default"), "default", owner_->Position());
    if (const nlohmann::json* all = DescReader::Object(desc, "values"))
        for (auto& [k, v] : all->items()) values[k] = JsonVec(v, "values." + k, defaultValue);
}

void GearSize::Apply() {
    const Value* v = FindValue(values, controller_);
    const Value target = v ? *v : defaultValue;
    owner_->SetSize(target.width, target.height);
    owner_->SetScale(target.scaleX, target.scaleY);
}

void GearSize::Setup(const nlohmann::json& desc) {
    ReadCommon(desc);
    // [width, height] or [width, height, scaleX, scaleY].
    auto read = [&](const nlohmann::json& j, const std::string& field, Value fallback) {
        Value out = fallback;
        float n[4] = {fallback.width, fallback.height, fallback.scaleX, fallback.scaleY};
        if (j.is_null() || DescReader::NumberArray(j, field, n, 2, 4) == 0) return out;
        out.width = n[0];
        out.height = n[1];
        if (j.size() >= 4) {
            out.scaleX = n[2];
            out.scaleY = n[3];
        }
        return out;
    };
    defaultValue = read(DescReader::Any(desc, "default"), "default",
                        Value{owner_->Width(), owner_->Height(), owner_->ScaleX(), owner_->ScaleY()});
    if (const nlohmann::json* all = DescReader::Object(desc, "values"))
        for (auto& [k, v] : all->items()) values[k] = read(v, "values." + k, defaultValue);
}

void GearLook::Apply() {
    const Value* v = FindValue(values, controller_);
    const Value target = v ? *v : defaultValue;
    owner_->SetAlpha(target.alpha);
    owner_->SetRotation(target.rotation);
    owner_->SetGrayed(target.grayed);
    owner_->SetTouchable(target.touchable);
}

void GearLook::Setup(const nlohmann::json& desc) {
    ReadCommon(desc);
    auto read = [&](const nlohmann::json& j, const std::string& field, Value fallback) {
        Value out = fallback;
        if (j.is_null()) return out;
        if (!j.is_object()) {
            DescReader::Report(field, "is no object; the default is used");
            return out;
        }
        out.alpha = DescReader::Float(j, "alpha", out.alpha);
        out.rotation = DescReader::Float(j, "rotation", out.rotation);
        out.grayed = DescReader::Bool(j, "grayed", out.grayed);
        out.touchable = DescReader::Bool(j, "touchable", out.touchable);
        return out;
    };
    defaultValue = read(DescReader::Any(desc, "default"), "default",
                        Value{owner_->Alpha(), owner_->Rotation(), owner_->Grayed(), owner_->Touchable()});
    if (const nlohmann::json* all = DescReader::Object(desc, "values"))
        for (auto& [k, v] : all->items()) values[k] = read(v, "values." + k, defaultValue);
}

void GearColor::Apply() {
    const Color* v = FindValue(values, controller_);
    owner_->SetColor(v ? *v : defaultValue);
}

void GearColor::Setup(const nlohmann::json& desc) {
    ReadCommon(desc);
    defaultValue = Color::FromHex(DescReader::String(desc, "default", ""), owner_->GetColor());
    if (const nlohmann::json* all = DescReader::Object(desc, "values"))
        for (auto& [k, v] : all->items()) {
            if (v.is_string())
                values[k] = Color::FromHex(v.get<std::string>(), defaultValue);
            else
                DescReader::Report("values." + k, "is no colour text, left out");
        }
}

void GearText::Apply() {
    const std::string* v = FindValue(values, controller_);
    owner_->SetText(v ? *v : defaultValue);
}

void GearText::Setup(const nlohmann::json& desc) {
    ReadCommon(desc);
    defaultValue = DescReader::String(desc, "default", owner_->Text());
    ReadTexts(desc, values);
}

void GearIcon::Apply() {
    const std::string* v = FindValue(values, controller_);
    owner_->SetIcon(v ? *v : defaultValue);
}

void GearIcon::Setup(const nlohmann::json& desc) {
    ReadCommon(desc);
    defaultValue = DescReader::String(desc, "default", owner_->Icon());
    ReadTexts(desc, values);
}

}  // namespace gui
