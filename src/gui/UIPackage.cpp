#include "gui/UIPackage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Singleton.h"
#include "gui/DescReader.h"
#include "gui/GComponent.h"
#include "gui/GImage.h"
#include "gui/GList.h"
#include "gui/GMovieClip.h"
#include "gui/NTexture.h"
#include "gui/Timers.h"
#include "gui/UIObjectFactory.h"

namespace gui {
namespace fs = std::filesystem;

namespace {

class PackageRegistry : public engine::Singleton<PackageRegistry> {
public:
    std::map<std::string, std::unique_ptr<UIPackage>> packages;
    std::string root;

private:
    friend class engine::Singleton<PackageRegistry>;
    PackageRegistry() = default;
};

bool ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open";
        return false;
    }
    try {
        out = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

std::string StripUiPrefix(const std::string& name) {
    if (name.size() > 3 && (name.rfind("UI/", 0) == 0 || name.rfind("ui/", 0) == 0)) return name.substr(3);
    return name;
}

}  // namespace

std::shared_ptr<NTexture> PackageItem::Texture() const {
    if (!texture_ && !file.empty()) texture_ = NTexture::FromFile(file);
    return texture_;
}

void UIPackage::SetRoot(const std::string& dir) {
    PackageRegistry::Inst().root = dir;
}

std::string UIPackage::Root() {
    const std::string& root = PackageRegistry::Inst().root;
    return root.empty() ? engine::AssetsDir() + "/ui" : root;
}

UIPackage* UIPackage::AddPackage(const std::string& nameOrPath) {
    auto& reg = PackageRegistry::Inst();
    const std::string name = StripUiPrefix(nameOrPath);
    if (auto it = reg.packages.find(name); it != reg.packages.end()) return it->second.get();
    std::error_code ec;
    std::string dir = fs::path(nameOrPath).is_absolute() ? nameOrPath : Root() + "/" + name;
    auto pkg = std::make_unique<UIPackage>();
    try {
        if (!pkg->Load(dir)) return nullptr;
    } catch (const nlohmann::json::exception& e) {
        engine::LogError("UI: cannot load package '" + dir + "': " + e.what());
        return nullptr;
    }
    if (auto it = reg.packages.find(pkg->name_); it != reg.packages.end()) return it->second.get();
    UIPackage* raw = pkg.get();
    reg.packages[pkg->name_] = std::move(pkg);
    return raw;
}

void UIPackage::RemovePackage(const std::string& name) {
    if (!PackageRegistry::HasInst()) return;
    PackageRegistry::Inst().packages.erase(StripUiPrefix(name));
}

void UIPackage::RemoveAllPackages() {
    if (PackageRegistry::HasInst()) PackageRegistry::Inst().packages.clear();
}

UIPackage* UIPackage::GetByName(const std::string& name) {
    if (!PackageRegistry::HasInst()) return nullptr;
    auto& packages = PackageRegistry::Inst().packages;
    auto it = packages.find(StripUiPrefix(name));
    return it == packages.end() ? nullptr : it->second.get();
}

std::vector<std::string> UIPackage::LoadedPackageNames() {
    std::vector<std::string> out;
    if (!PackageRegistry::HasInst()) return out;
    for (auto& [n, p] : PackageRegistry::Inst().packages) out.push_back(n);
    return out;
}

bool UIPackage::ParseURL(const std::string& url, std::string& package, std::string& item) {
    static const std::string PREFIX = "ui://";
    if (url.rfind(PREFIX, 0) != 0) return false;
    const size_t slash = url.find('/', PREFIX.size());
    if (slash == std::string::npos || slash == PREFIX.size() || slash + 1 >= url.size()) return false;
    package = url.substr(PREFIX.size(), slash - PREFIX.size());
    item = url.substr(slash + 1);
    return true;
}

std::shared_ptr<const PackageItem> UIPackage::GetItemPtr(const std::string& url) {
    std::string pkgName, itemName;
    if (!ParseURL(url, pkgName, itemName)) return nullptr;
    UIPackage* pkg = GetByName(pkgName);
    if (!pkg) return nullptr;
    auto it = pkg->items_.find(itemName);
    return it == pkg->items_.end() ? nullptr : it->second;
}

const PackageItem* UIPackage::GetItemByURL(const std::string& url) {
    return GetItemPtr(url).get();
}

const PackageItem* UIPackage::GetItem(const std::string& name) const {
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second.get();
}

std::vector<std::string> UIPackage::ItemNames() const {
    std::vector<std::string> out;
    for (auto& [n, i] : items_) out.push_back(n);
    return out;
}

bool UIPackage::Load(const std::string& dir) {
    nlohmann::json manifest;
    std::string error;
    if (!ReadJsonFile(dir + "/package.json", manifest, error) || !manifest.is_object()) {
        engine::LogError("UI: cannot load package '" + dir + "': package.json " +
                         (error.empty() ? "is no object" : error));
        return false;
    }
    dir_ = dir;
    {
        DescReader::Scope scope(fs::path(dir).filename().string(), "package.json");
        name_ = DescReader::String(manifest, "name", fs::path(dir).filename().string());
    }
    auto addItem = [&](const std::string& itemName, PackageItemType type) -> PackageItem& {
        auto item = std::make_shared<PackageItem>();
        item->name = itemName;
        item->type = type;
        item->packageName = name_;
        auto& slot = items_[itemName];
        slot = item;
        return *item;
    };
    std::error_code ec;
    // Every picture of the folder is an image item named after its file.
    for (auto& entry : fs::directory_iterator(dir, ec)) {
        const fs::path p = entry.path();
        const std::string ext = p.extension().string();
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
            PackageItem& item = addItem(p.stem().string(), PackageItemType::Image);
            item.file = p.string();
            NTexture::ReadImageSize(item.file, item.width, item.height);
        }
    }
    DescReader::Scope manifestScope(name_, "package.json");
    if (const nlohmann::json* images = DescReader::Object(manifest, "images")) {
        for (auto& [itemName, itemDesc] : images->items()) {
            DescReader::Scope scope("images." + itemName);
            const std::string file = DescReader::String(itemDesc, "file", itemName + ".png");
            PackageItem& item = addItem(itemName, PackageItemType::Image);
            item.file = dir + "/" + file;
            if (!NTexture::ReadImageSize(item.file, item.width, item.height))
                engine::LogWarning("UI: package '" + name_ + "' image '" + itemName +
                                   "' has no readable file");
            DescReader::Numbers(itemDesc, "scale9", item.scale9, 4);
        }
    }
    if (const nlohmann::json* clips = DescReader::Object(manifest, "movieclips")) {
        for (auto& [itemName, itemDesc] : clips->items()) {
            if (!itemDesc.is_object()) {
                DescReader::Report("movieclips." + itemName, "is no object, left out");
                continue;
            }
            PackageItem& item = addItem(itemName, PackageItemType::MovieClip);
            item.desc = itemDesc;
        }
    }
    for (auto& entry : fs::directory_iterator(dir, ec)) {
        const fs::path p = entry.path();
        if (p.extension() != ".json" || p.filename() == "package.json") continue;
        nlohmann::json desc;
        std::string err;
        if (!ReadJsonFile(p.string(), desc, err) || !desc.is_object()) {
            engine::LogError("UI: package '" + name_ + "' item '" + p.filename().string() +
                             "' cannot be read: " + (err.empty() ? "no object" : err));
            continue;
        }
        PackageItem& item = addItem(p.stem().string(), PackageItemType::Component);
        item.file = p.string();
        DescReader::Scope scope(name_, item.name);
        if (float size[2]; DescReader::Numbers(desc, "size", size, 2)) {
            item.width = static_cast<int>(size[0]);
            item.height = static_cast<int>(size[1]);
        }
        item.desc = std::move(desc);
    }
    return true;
}

std::shared_ptr<GObject> UIPackage::CreateObject(const std::string& itemName) const {
    auto it = items_.find(itemName);
    if (it == items_.end()) {
        engine::LogError("UI: package '" + name_ + "' has no item '" + itemName + "'");
        return nullptr;
    }
    return CreateFromItemPtr(it->second);
}

std::shared_ptr<GObject> UIPackage::CreateObject(const std::string& packageName,
                                                 const std::string& itemName) {
    UIPackage* pkg = GetByName(packageName);
    if (!pkg) {
        engine::LogError("UI: package '" + packageName + "' is not loaded (item '" + itemName + "')");
        return nullptr;
    }
    return pkg->CreateObject(itemName);
}

std::shared_ptr<GObject> UIPackage::CreateObjectFromURL(const std::string& url) {
    std::string pkg, item;
    if (!ParseURL(url, pkg, item)) {
        engine::LogError("UI: '" + url + "' is no ui:// address");
        return nullptr;
    }
    return CreateObject(pkg, item);
}

void UIPackage::CreateObjectAsync(const std::string& packageName, const std::string& itemName,
                                  std::function<void(std::shared_ptr<GObject>)> callback) {
    Timers::Inst().CallLater(TimerCallback([packageName, itemName, callback] {
        auto obj = CreateObject(packageName, itemName);
        if (callback) callback(std::move(obj));
    }));
}

std::shared_ptr<GObject> UIPackage::CreateFromItem(const PackageItem& item) {
    // Prefer the stored shared item so the object keeps it alive.
    auto shared = GetItemPtr(item.URL());
    if (shared.get() == &item) return CreateFromItemPtr(shared);
    return CreateFromItemPtr(std::make_shared<PackageItem>(item));
}

std::shared_ptr<GObject> UIPackage::CreateFromItemPtr(const std::shared_ptr<const PackageItem>& item) {
    DescReader::Scope scope(item->packageName, item->name);
    // Fields are read with fallbacks; this only keeps a library exception
    // that slipped past them from leaving the toolkit.
    try {
        return BuildFromItem(item);
    } catch (const nlohmann::json::exception& e) {
        engine::LogError("UI: item " + item->URL() + " cannot be built: " + e.what());
        return nullptr;
    }
}

std::shared_ptr<GObject> UIPackage::BuildFromItem(const std::shared_ptr<const PackageItem>& item) {
    switch (item->type) {
        case PackageItemType::Image: {
            auto image = std::make_shared<GImage>();
            image->packageItem_ = item;
            image->SetScale9Grid({item->scale9[0], item->scale9[1], item->scale9[2], item->scale9[3]});
            image->SetTexture(item->Texture());
            if (image->Width() == 0) image->SetSize(item->width, item->height);
            image->sourceSize_ = image->Size();
            return image;
        }
        case PackageItemType::MovieClip: {
            auto clip = std::make_shared<GMovieClip>();
            clip->packageItem_ = item;
            std::vector<GMovieClip::Frame> frames;
            const std::string dir =
                item->file.empty() ? (GetByName(item->packageName) ? GetByName(item->packageName)->Dir() : "")
                                   : fs::path(item->file).parent_path().string();
            if (const nlohmann::json* all = DescReader::Array(item->desc, "frames")) {
                for (auto& f : *all) {
                    if (!f.is_string() && !f.is_object()) {
                        DescReader::Report("frames",
                                           "holds an entry that is neither text nor object, left out");
                        continue;
                    }
                    GMovieClip::Frame frame;
                    const std::string file =
                        f.is_string() ? f.get<std::string>() : DescReader::String(f, "file", "");
                    if (f.is_object()) frame.addDelay = DescReader::Float(f, "addDelay", 0.0f);
                    frame.texture = NTexture::FromFile(dir + "/" + file);
                    frames.push_back(frame);
                }
            }
            clip->SetFrames(std::move(frames), DescReader::Float(item->desc, "interval", 0.1f));
            clip->sourceSize_ = clip->Size();
            return clip;
        }
        case PackageItemType::Component: {
            std::shared_ptr<GObject> obj = UIObjectFactory::CreateExtension(item->URL());
            if (!obj) obj = UIObjectFactory::NewObject(DescReader::String(item->desc, "type", "component"));
            auto* com = dynamic_cast<GComponent*>(obj.get());
            if (!com) {
                engine::LogError("UI: item " + item->URL() + " has a type that is no component");
                return nullptr;
            }
            com->packageItem_ = item;
            if (auto* list = dynamic_cast<GList*>(com)) list->SetContextPackage(item->packageName);
            com->ConstructFromDesc(item->desc);
            com->OnConstruct();
            return obj;
        }
        default:
            return nullptr;
    }
}

std::shared_ptr<GObject> UIPackage::CreateChild(const nlohmann::json& desc,
                                                const std::string& contextPackage) {
    if (!desc.is_object()) {
        DescReader::Report("children", "holds an entry that is no object, left out");
        return nullptr;
    }
    const std::string type = DescReader::String(desc, "type", "");
    const std::string src = DescReader::String(desc, "src", "");
    std::string url = src;
    if (!src.empty() && src.rfind("ui://", 0) != 0) url = "ui://" + contextPackage + "/" + src;
    if (!src.empty() && type != "loader") {
        auto item = GetItemPtr(url);
        if (!item) {
            engine::LogError("UI: child '" + DescReader::String(desc, "name", "") +
                             "' refers to missing item " + url);
            return nullptr;
        }
        return CreateFromItemPtr(item);
    }
    if (type.empty()) {
        engine::LogError("UI: child '" + DescReader::String(desc, "name", "") + "' has neither type nor src");
        return nullptr;
    }
    auto obj = UIObjectFactory::NewObject(type);
    if (!obj) {
        engine::LogError("UI: child '" + DescReader::String(desc, "name", "") + "' has unknown type '" +
                         type + "'");
        return nullptr;
    }
    if (auto* list = dynamic_cast<GList*>(obj.get())) list->SetContextPackage(contextPackage);
    return obj;
}

}  // namespace gui
