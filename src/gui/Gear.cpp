#include "gui/Gear.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "gui/Controller.h"
#include "gui/GComponent.h"
#include "gui/GObject.h"
#include "gui/GTween.h"

namespace gui {
namespace {
Vec2 JsonVec(const nlohmann::json& v, Vec2 fallback) {
    if (!v.is_array() || v.size() < 2 || !v[0].is_number() || !v[1].is_number()) return fallback;
    return {v[0].get<float>(), v[1].get<float>()};
}
}  // namespace

void GearBase::SetController(Controller* c) { controller_ = c; }

std::string GearBase::CurrentPageId() const { return controller_ ? controller_->SelectedPageId() : std::string(); }

void GearBase::ReadCommon(const nlohmann::json& desc) {
    tween = desc.value("tween", false);
    tweenDuration = desc.value("duration", tweenDuration);
    tweenEase = ParseEase(desc.value("ease", std::string("QuadOut")));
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
    owner_->HandleVisibleChanged();
    if (owner_->Parent()) owner_->Parent()->SetBoundsChangedFlag();
}

void GearDisplay::Setup(const nlohmann::json& desc) {
    ReadCommon(desc);
    if (auto it = desc.find("pages"); it != desc.end() && it->is_array())
        for (auto& p : *it)
            if (p.is_string()) pages.push_back(p.get<std::string>());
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
    if (tween && owner_->OnStage()) {
        GTween::Kill(owner_, TweenPropType::Position, false);
        if (owner_->Position() != target) owner_->TweenMove(target, tweenDuration)->SetEase(tweenEase);
        return;
    }
    owner_->SetXY(target.x, target.y);
}

void GearXY::Setup(const nlohmann::json& desc) {
    ReadCommon(desc);
    defaultValue = JsonVec(desc.value("default", nlohmann::json()), owner_->Position());
    if (auto it = desc.find("values"); it != desc.end() && it->is_object())
        for (auto& [k, v] : it->items()) values[k] = JsonVec(v, defaultValue);
}

void GearSize::Apply() {
    const Value* v = FindValue(values, controller_);
    const Value target = v ? *v : defaultValue;
    owner_->SetSize(target.width, target.height);
    owner_->SetScale(target.scaleX, target.scaleY);
}

void GearSize::Setup(const nlohmann::json& desc) {
    ReadCommon(desc);
    auto read = [&](const nlohmann::json& j, Value fallback) {
        Value out = fallback;
        if (j.is_array() && j.size() >= 2) {
            out.width = j[0].get<float>();
            out.height = j[1].get<float>();
            if (j.size() >= 4) {
                out.scaleX = j[2].get<float>();
                out.scaleY = j[3].get<float>();
            }
        }
        return out;
    };
    defaultValue = read(desc.value("default", nlohmann::json()),
                        Value{owner_->Width(), owner_->Height(), owner_->ScaleX(), owner_->ScaleY()});
    if (auto it = desc.find("values"); it != desc.end() && it->is_object())
        for (auto& [k, v] : it->items()) values[k] = read(v, defaultValue);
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
    auto read = [&](const nlohmann::json& j, Value fallback) {
        Value out = fallback;
        if (j.is_object()) {
            out.alpha = j.value("alpha", out.alpha);
            out.rotation = j.value("rotation", out.rotation);
            out.grayed = j.value("grayed", out.grayed);
            out.touchable = j.value("touchable", out.touchable);
        }
        return out;
    };
    defaultValue = read(desc.value("default", nlohmann::json()),
                        Value{owner_->Alpha(), owner_->Rotation(), owner_->Grayed(), owner_->Touchable()});
    if (auto it = desc.find("values"); it != desc.end() && it->is_object())
        for (auto& [k, v] : it->items()) values[k] = read(v, defaultValue);
}

void GearColor::Apply() {
    const Color* v = FindValue(values, controller_);
    owner_->SetColor(v ? *v : defaultValue);
}

void GearColor::Setup(const nlohmann::json& desc) {
    ReadCommon(desc);
    defaultValue = Color::FromHex(desc.value("default", std::string()), owner_->GetColor());
    if (auto it = desc.find("values"); it != desc.end() && it->is_object())
        for (auto& [k, v] : it->items())
            if (v.is_string()) values[k] = Color::FromHex(v.get<std::string>(), defaultValue);
}

void GearText::Apply() {
    const std::string* v = FindValue(values, controller_);
    owner_->SetText(v ? *v : defaultValue);
}

void GearText::Setup(const nlohmann::json& desc) {
    ReadCommon(desc);
    defaultValue = desc.value("default", owner_->Text());
    if (auto it = desc.find("values"); it != desc.end() && it->is_object())
        for (auto& [k, v] : it->items())
            if (v.is_string()) values[k] = v.get<std::string>();
}

void GearIcon::Apply() {
    const std::string* v = FindValue(values, controller_);
    owner_->SetIcon(v ? *v : defaultValue);
}

void GearIcon::Setup(const nlohmann::json& desc) {
    ReadCommon(desc);
    defaultValue = desc.value("default", owner_->Icon());
    if (auto it = desc.find("values"); it != desc.end() && it->is_object())
        for (auto& [k, v] : it->items())
            if (v.is_string()) values[k] = v.get<std::string>();
}

}  // namespace gui
