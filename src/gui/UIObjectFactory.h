#pragma once
// Package-item extensions: a registered item URL is built as the given class
// (which must derive from the item's kind: GComponent, GButton, ...). Also
// maps the type names of package descriptions to classes.
#include <functional>
#include <memory>
#include <string>

namespace gui {

class GObject;
class GComponent;

class UIObjectFactory {
public:
    using Creator = std::function<std::shared_ptr<GComponent>()>;
    static void SetPackageItemExtension(const std::string& url, Creator creator);
    template <class T>
    static void SetPackageItemExtension(const std::string& url) {
        SetPackageItemExtension(url, [] { return std::make_shared<T>(); });
    }
    static void RemovePackageItemExtension(const std::string& url);
    static bool HasExtension(const std::string& url);
    // The registered class for an item URL, or nullptr.
    static std::shared_ptr<GComponent> CreateExtension(const std::string& url);
    // "component", "button", "label", "progressBar", "comboBox", "list" ... ; nullptr for unknown names.
    static std::shared_ptr<GObject> NewObject(const std::string& typeName);
};

}  // namespace gui
