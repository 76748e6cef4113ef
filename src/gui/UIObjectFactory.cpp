#include "gui/UIObjectFactory.h"

#include <map>

#include "engine/Singleton.h"
#include "gui/GButton.h"
#include "gui/GComboBox.h"
#include "gui/GComponent.h"
#include "gui/GGraph.h"
#include "gui/GGroup.h"
#include "gui/GImage.h"
#include "gui/GList.h"
#include "gui/GLoader.h"
#include "gui/GMovieClip.h"
#include "gui/GProgressBar.h"
#include "gui/GRichTextField.h"
#include "gui/GTextField.h"
#include "gui/GTextInput.h"

namespace gui {
namespace {
class ExtensionRegistry : public engine::Singleton<ExtensionRegistry> {
public:
    std::map<std::string, UIObjectFactory::Creator> creators;

private:
    friend class engine::Singleton<ExtensionRegistry>;
    ExtensionRegistry() = default;
};
}  // namespace

void UIObjectFactory::SetPackageItemExtension(const std::string& url, Creator creator) {
    if (creator)
        ExtensionRegistry::Inst().creators[url] = std::move(creator);
    else
        RemovePackageItemExtension(url);
}

void UIObjectFactory::RemovePackageItemExtension(const std::string& url) {
    if (ExtensionRegistry::HasInst()) ExtensionRegistry::Inst().creators.erase(url);
}

bool UIObjectFactory::HasExtension(const std::string& url) {
    return ExtensionRegistry::HasInst() && ExtensionRegistry::Inst().creators.count(url) > 0;
}

std::shared_ptr<GComponent> UIObjectFactory::CreateExtension(const std::string& url) {
    if (!ExtensionRegistry::HasInst()) return nullptr;
    auto& creators = ExtensionRegistry::Inst().creators;
    auto it = creators.find(url);
    if (it == creators.end()) return nullptr;
    return it->second();
}

std::shared_ptr<GObject> UIObjectFactory::NewObject(const std::string& typeName) {
    if (typeName == "component" || typeName == "label") return std::make_shared<GComponent>();
    if (typeName == "button") return std::make_shared<GButton>();
    if (typeName == "progressBar") return std::make_shared<GProgressBar>();
    if (typeName == "comboBox") return std::make_shared<GComboBox>();
    if (typeName == "list") return std::make_shared<GList>();
    if (typeName == "image") return std::make_shared<GImage>();
    if (typeName == "graph") return std::make_shared<GGraph>();
    if (typeName == "text") return std::make_shared<GTextField>();
    if (typeName == "richtext") return std::make_shared<GRichTextField>();
    if (typeName == "input") return std::make_shared<GTextInput>();
    if (typeName == "loader") return std::make_shared<GLoader>();
    if (typeName == "group") return std::make_shared<GGroup>();
    if (typeName == "movieclip") return std::make_shared<GMovieClip>();
    return nullptr;
}

}  // namespace gui
