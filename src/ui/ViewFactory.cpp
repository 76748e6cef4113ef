#include "ui/ViewFactory.h"

#include <map>

#include "engine/Log.h"

namespace {
std::map<std::string, ViewFactory::Creator>& Creators() {
    static std::map<std::string, ViewFactory::Creator> creators;
    return creators;
}
}  // namespace

void ViewFactory::Register(const std::string& className, Creator creator) {
    Creators()[className] = std::move(creator);
}

bool ViewFactory::Has(const std::string& className) {
    return Creators().count(className) > 0;
}

engine::Component* ViewFactory::Create(const std::string& className, engine::GameObject& object,
                                       const nlohmann::json& settings) {
    auto it = Creators().find(className);
    if (it == Creators().end()) {
        engine::LogError("ViewFactory: no class " + className + " is registered (template of " +
                         object.Name() + ")");
        return nullptr;
    }
    return it->second(object, settings);
}

void ViewFactory::Clear() {
    Creators().clear();
}
