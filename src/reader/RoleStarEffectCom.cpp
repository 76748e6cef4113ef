/*
 * Makes the child stars of a component grow and shrink in an endless loop. OnConstruct collects
 * the children and fits the scale to the screen; PrePlay gives each star its own random values and
 * starts Twinkle, which begins anew from its own completion callback. Stop, also run on disposal,
 * breaks the loop by killing the tweens.
 */
#include "reader/RoleStarEffectCom.h"

#include <algorithm>
#include <random>

#include "gui/GRoot.h"
#include "gui/GTween.h"

namespace {

constexpr float TALL_RATIO = 1.7777778f;

float Uniform(float low, float high) {
    // The generator is seeded once and then shared by all calls, so successive stars draw
    // different values.
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_real_distribution<float>(low, high)(engine);
}

}  // namespace

void RoleStarEffectCom::OnConstruct() {
    children.clear();
    for (const auto& child : Children()) children.push_back(child.get());
    Adapt();
}

float RoleStarEffectCom::AdaptScale(float width, float height) {
    // A width of 0 is caught before the division. A root of 1080 by 2400 has the ratio 2.22 and
    // gets the factor 1.25; 1080 by 1920 stays at 1.
    if (width <= 0 || height / width <= TALL_RATIO) return 1;
    return std::max(1.0f, (height / width) / TALL_RATIO);
}

void RoleStarEffectCom::Adapt() {
    const gui::GRoot& root = gui::GRoot::Inst();
    const float factor = AdaptScale(root.Width(), root.Height());
    // Multiplies the present scale, so a second call would enlarge the stars again; OnConstruct
    // calls it once.
    if (factor != 1) SetScale(ScaleX() * factor, ScaleY() * factor);
}

void RoleStarEffectCom::PrePlay() {
    for (gui::GObject* star : children)
        Twinkle(star, Uniform(0.8f, 1.5f), Uniform(0.3f, 0.8f), Uniform(0.3f, 0.5f));
}

void RoleStarEffectCom::Twinkle(gui::GObject* star, float peak, float duration, float delay) {
    // Ends a loop already running on this star, so calling PrePlay again does not leave two loops
    // on it.
    gui::GTween::Kill(star);
    star->SetScale(0, 0);
    std::weak_ptr<gui::GObject> ref = star->weak_from_this();
    // With a duration of 0.5 s and a delay of 0.4 s, one round takes 1.4 s: wait, rise, fall. The
    // callbacks hold the star weakly and end the loop when it is gone or disposed.
    star->TweenScale({peak, peak}, duration)->SetDelay(delay)->OnComplete([this, ref, peak, duration, delay] {
        auto self = ref.lock();
        if (!self || self->IsDisposed()) return;
        self->TweenScale({0, 0}, duration)->OnComplete([this, ref, peak, duration, delay] {
            auto again = ref.lock();
            if (!again || again->IsDisposed()) return;
            Twinkle(again.get(), peak, duration, delay);
        });
    });
}

void RoleStarEffectCom::Stop() {
    for (gui::GObject* star : children) gui::GTween::Kill(star);
}

void RoleStarEffectCom::HandleDispose() {
    // The tweens are ended before the base class disposes of the component.
    Stop();
    gui::GComponent::HandleDispose();
}
