#pragma once
// The classes that view templates name. A template lists the scene components
// of its view by class name ("AlertMessageView", or a reader's controllers);
// each class is registered here once, with how to add it to a scene object.
// Registration is explicit (UIMgr registers the shared windows; the app's
// start-up registers the rest), since static libraries drop self-registering
// objects nobody references.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

#include "engine/GameObject.h"
#include "ui/BaseView.h"

class ViewFactory {
public:
    // Adds the component to the object and applies the template's settings for it.
    using Creator =
        std::function<engine::Component*(engine::GameObject& object, const nlohmann::json& settings)>;

    static void Register(const std::string& className, Creator creator);
    template <class T>
    static void Register(const std::string& className) {
        Register(className,
                 [](engine::GameObject& object, const nlohmann::json& settings) -> engine::Component* {
                     T* component = object.AddComponent<T>();
                     if constexpr (std::is_base_of_v<BaseView, T>) component->ApplySettings(settings);
                     return component;
                 });
    }
    static bool Has(const std::string& className);
    // nullptr (and an error log) for a class nobody registered.
    static engine::Component* Create(const std::string& className, engine::GameObject& object,
                                     const nlohmann::json& settings);
    static void Clear();
};
