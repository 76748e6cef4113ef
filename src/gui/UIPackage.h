#pragma once
// UI packages: folders of authored items under the assets' "ui" folder
// (docs/ui-format.md). A package is added by name ("Base", or "UI/Base" as
// the app writes it) and its items are created by "ui://Package/Item".
// Adding a package that is loaded returns it; removing one drops its items
// (objects already made keep working).
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace gui {

class GObject;
class GComponent;
class NTexture;

enum class PackageItemType { Image, MovieClip, Component, Font, Misc };

struct PackageItem {
    std::string name;
    PackageItemType type = PackageItemType::Misc;
    std::string packageName;
    std::string file;  // absolute path of the item's file
    int width = 0, height = 0;
    // Images: nine-slice grid in pixels (width 0: none).
    float scale9[4] = {0, 0, 0, 0};
    // Components: the parsed description; movie clips: frames and interval.
    nlohmann::json desc;
    std::string URL() const { return "ui://" + packageName + "/" + name; }
    // Read from the file on first use.
    std::shared_ptr<NTexture> Texture() const;

private:
    mutable std::shared_ptr<NTexture> texture_;
};

class UIPackage {
public:
    // Loads a package folder; nullptr (and an error log) when it has no valid package.json.
    static UIPackage* AddPackage(const std::string& nameOrPath);
    static void RemovePackage(const std::string& name);
    static void RemoveAllPackages();
    static UIPackage* GetByName(const std::string& name);
    static std::vector<std::string> LoadedPackageNames();

    // Makes an object from an item; nullptr with an error log when the package
    // or item is missing.
    static std::shared_ptr<GObject> CreateObject(const std::string& packageName, const std::string& itemName);
    static std::shared_ptr<GObject> CreateObjectFromURL(const std::string& url);
    // Creates the object on the next frame and hands it to the callback (nullptr on failure).
    static void CreateObjectAsync(const std::string& packageName, const std::string& itemName,
                                  std::function<void(std::shared_ptr<GObject>)> callback);
    static const PackageItem* GetItemByURL(const std::string& url);
    static std::shared_ptr<const PackageItem> GetItemPtr(const std::string& url);
    // Splits "ui://Pkg/Item"; false for other texts.
    static bool ParseURL(const std::string& url, std::string& package, std::string& item);
    // The folder package paths are relative to (default: assets dir + "/ui").
    static void SetRoot(const std::string& dir);
    static std::string Root();

    const std::string& Name() const { return name_; }
    const std::string& Dir() const { return dir_; }
    const PackageItem* GetItem(const std::string& name) const;
    std::vector<std::string> ItemNames() const;
    std::shared_ptr<GObject> CreateObject(const std::string& itemName) const;

    // Builds an object from an item (used for nested components too).
    static std::shared_ptr<GObject> CreateFromItem(const PackageItem& item);
    // Builds a child object from its description inside a component.
    static std::shared_ptr<GObject> CreateChild(const nlohmann::json& desc,
                                                const std::string& contextPackage);

private:
    bool Load(const std::string& dir);
    static std::shared_ptr<GObject> CreateFromItemPtr(const std::shared_ptr<const PackageItem>& item);
    static std::shared_ptr<GObject> BuildFromItem(const std::shared_ptr<const PackageItem>& item);
    std::string name_;
    std::string dir_;
    std::map<std::string, std::shared_ptr<PackageItem>> items_;
};

}  // namespace gui
