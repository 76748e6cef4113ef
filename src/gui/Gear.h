#pragma once
// Gears switch one property of an object with a controller's page: display
// (visible on some pages), position, size, look (alpha, rotation, grayed,
// touchable), colour, text and icon. Values are authored per page id; a page
// without a value uses the gear's default (the object's value when the gear was set up).
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "gui/EaseType.h"
#include "gui/GObject.h"
#include "gui/GuiTypes.h"

namespace gui {

class GObject;
class Controller;

class GearBase {
public:
    GearBase(GObject* owner, GearType type) : owner_(owner), type_(type) {}
    virtual ~GearBase() = default;
    // While true, gears set their values at once, without their tweens.
    static inline bool disableAllTweenEffect = false;
    GearType Type() const { return type_; }
    Controller* GetController() const { return controller_; }
    void SetController(Controller* c);
    // Writes the value for the controller's current page to the owner.
    virtual void Apply() = 0;
    // Reads "controller", "pages" / "values", "default" and tween options.
    virtual void Setup(const nlohmann::json& desc) = 0;
    // Builds a gear of the given type; nullptr for an unknown name.
    static std::unique_ptr<GearBase> Create(GObject* owner, const std::string& typeName, GearType& type);

    bool tween = false;
    float tweenDuration = 0.3f;
    EaseType tweenEase = EaseType::QuadOut;

protected:
    std::string CurrentPageId() const;
    void ReadCommon(const nlohmann::json& desc);
    GObject* owner_;
    GearType type_;
    Controller* controller_ = nullptr;
};

// Visible only while the controller is on one of `pages` (page ids).
class GearDisplay : public GearBase {
public:
    explicit GearDisplay(GObject* owner) : GearBase(owner, GearType::Display) {}
    void Apply() override;
    void Setup(const nlohmann::json& desc) override;
    std::vector<std::string> pages;
    bool Connected() const;
};

class GearXY : public GearBase {
public:
    explicit GearXY(GObject* owner) : GearBase(owner, GearType::XY) {}
    void Apply() override;
    void Setup(const nlohmann::json& desc) override;
    std::map<std::string, Vec2> values;
    Vec2 defaultValue;
};

class GearSize : public GearBase {
public:
    explicit GearSize(GObject* owner) : GearBase(owner, GearType::Size) {}
    void Apply() override;
    void Setup(const nlohmann::json& desc) override;
    struct Value {
        float width = 0, height = 0, scaleX = 1, scaleY = 1;
    };
    std::map<std::string, Value> values;
    Value defaultValue;
};

class GearLook : public GearBase {
public:
    explicit GearLook(GObject* owner) : GearBase(owner, GearType::Look) {}
    void Apply() override;
    void Setup(const nlohmann::json& desc) override;
    struct Value {
        float alpha = 1, rotation = 0;
        bool grayed = false, touchable = true;
    };
    std::map<std::string, Value> values;
    Value defaultValue;
};

class GearColor : public GearBase {
public:
    explicit GearColor(GObject* owner) : GearBase(owner, GearType::Color) {}
    void Apply() override;
    void Setup(const nlohmann::json& desc) override;
    std::map<std::string, Color> values;
    Color defaultValue;
};

class GearText : public GearBase {
public:
    explicit GearText(GObject* owner) : GearBase(owner, GearType::Text) {}
    void Apply() override;
    void Setup(const nlohmann::json& desc) override;
    std::map<std::string, std::string> values;
    std::string defaultValue;
};

class GearIcon : public GearBase {
public:
    explicit GearIcon(GObject* owner) : GearBase(owner, GearType::Icon) {}
    void Apply() override;
    void Setup(const nlohmann::json& desc) override;
    std::map<std::string, std::string> values;
    std::string defaultValue;
};

}  // namespace gui
