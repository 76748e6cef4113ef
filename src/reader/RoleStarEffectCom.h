#pragma once
// The twinkling stars around a look preview (the package item
// "ui://Read/RoleStarEffectCom", registered as a package-item extension at
// start-up). Each child star, once PrePlay starts it, grows from 0 to its own
// peak scale and back without end, waiting its own delay before each rise;
// peak (0.8-1.5), duration (0.3-0.8 s) and delay (0.3-0.5 s) are drawn once
// per PrePlay. On screens taller than 16:9 the whole component is scaled up.
#include <vector>

#include "gui/GComponent.h"

class RoleStarEffectCom : public gui::GComponent {
public:
    static constexpr const char* URL = "ui://Read/RoleStarEffectCom";

    const char* TypeName() const override { return "RoleStarEffectCom"; }
    void OnConstruct() override;

    std::vector<gui::GObject*> children;

    void PrePlay();
    // Stops every star where it is.
    void Stop();

    // The scale the stars get on a root of this size: max(1, (h / w) / (16 / 9)) above 16:9.
    static float AdaptScale(float width, float height);

protected:
    void HandleDispose() override;

private:
    void Adapt();
    void Twinkle(gui::GObject* star, float peak, float duration, float delay);
};
