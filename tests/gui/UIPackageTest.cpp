/*
 * Exercises loading of UI packages and building of objects from their items. Some tests use the
 * real Base package, others write small JSON packages into the test's data directory and load
 * those. The usual path is AddPackage, then creation by URL or by name, then typed child lookups
 * on the result. Failures are expected to show up as a null result, a missing child or a default
 * value together with an error in env.Log(), so the log is cleared wherever a check must count
 * only its own messages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "GuiTestSupport.h"
#include "gui/Controller.h"
#include "gui/GButton.h"
#include "gui/GComponent.h"
#include "gui/GImage.h"
#include "gui/GList.h"
#include "gui/GMovieClip.h"
#include "gui/GProgressBar.h"
#include "gui/GTextField.h"
#include "gui/Transition.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPackage.h"

using namespace gui;

namespace {

class UIPackageTest : public guitest::GuiTest {};

// A component subclass that records how often it was constructed and what it could find at that
// moment. The lookup in OnConstruct works only if the children already exist when the hook is
// called. okButton is a plain pointer to a child and does not keep it alive.
class CountingCom : public GComponent {
public:
    void OnConstruct() override {
        ++constructs;
        okButton = GetChild<GButton>("btnOk");
    }
    int constructs = 0;
    GButton* okButton = nullptr;
};

TEST_F(UIPackageTest, BasePackageIsFoundByNameOrAppPath) {
    // The path form and the bare name must lead to the same package object, so a repeated
    // AddPackage returns the loaded one instead of a second copy.
    UIPackage* byPath = UIPackage::AddPackage("UI/Base");
    EXPECT_EQ(byPath, UIPackage::AddPackage("Base"));
    EXPECT_EQ(byPath, UIPackage::GetByName("Base"));
    ASSERT_NE(byPath->GetItem("MaskCom"), nullptr);
    EXPECT_EQ(byPath->GetItem("MaskCom")->type, PackageItemType::Component);
    EXPECT_EQ(byPath->GetItem("panel_bg")->type, PackageItemType::Image);
    EXPECT_EQ(byPath->GetItem("panel_bg")->width, 48);
}

TEST_F(UIPackageTest, ItemsAreBuiltByUrlWithTheirChildrenAndOverrides) {
    // A dialog is built from its URL together with nested components, and values set on a child
    // instance win over those of the item it is made from.
    auto obj = UIPackage::CreateObjectFromURL("ui://Base/DemoDialog");
    auto* dialog = dynamic_cast<GComponent*>(obj.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ResourceURL(), "ui://Base/DemoDialog");
    EXPECT_EQ(dialog->Size(), (Vec2{750, 1334}));
    auto* ok = dialog->GetChild<GButton>("btnOk");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->Title(), "Start");  // the instance's title replaces the item's "OK"
    EXPECT_EQ(ok->Position(), (Vec2{255, 866}));
    EXPECT_EQ(ok->Size(), (Vec2{240, 88}));
    auto* bar = dialog->GetChild<GProgressBar>("progress");
    ASSERT_NE(bar, nullptr);
    // A value of 40 has to reach both parts of the progress bar: the title reads 40%, and the
    // inner bar is 176 wide, which is 40% of 440.
    EXPECT_DOUBLE_EQ(bar->Value(), 40);
    EXPECT_FLOAT_EQ(bar->GetChild("bar")->Width(), 176);
    EXPECT_EQ(bar->GetChild("title")->Text(), "40%");
    auto* bg = dialog->GetChild<GImage>("bg");
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(bg->Texture(), nullptr);
    EXPECT_EQ(bg->Scale9Grid(), (Rect{16, 16, 16, 16}));
    EXPECT_EQ(bg->Size(), (Vec2{600, 600}));
}

// The bad addresses differ in kind, among them an unknown package, an unknown item and a foreign
// scheme. Each one must give null and log at least one error of its own, which is why the log is
// cleared inside the loop.
TEST_F(UIPackageTest, MissingPackageOrItemIsAnErrorAndNoObject) {
    const char* bad[] = {"ui://Nope/Item", "ui://Base/NoSuchItem", "resources://Base/MaskCom", "ui://Base/",
                         ""};
    for (const char* url : bad) {
        env.Log().Clear();
        EXPECT_EQ(UIPackage::CreateObjectFromURL(url), nullptr) << url;
        EXPECT_GT(env.Log().Count(engine::LogLevel::Error), 0u) << url;
    }
    EXPECT_EQ(UIPackage::AddPackage("UI/DoesNotExist"), nullptr);
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "DoesNotExist"));
}

// Registration is per item URL and has to come before creation. A count of 1 shows that the hook
// is not run a second time, and a filled okButton shows that it runs after the children are built.
TEST_F(UIPackageTest, ExtensionClassIsMadeForItsItemAndConstructedOnce) {
    UIObjectFactory::SetPackageItemExtension<CountingCom>("ui://Base/DemoDialog");
    auto obj = UIPackage::CreateObjectFromURL("ui://Base/DemoDialog");
    auto* com = dynamic_cast<CountingCom*>(obj.get());
    ASSERT_NE(com, nullptr);
    EXPECT_EQ(com->constructs, 1);
    ASSERT_NE(com->okButton, nullptr);
    EXPECT_EQ(com->okButton->Title(), "Start");
    // Other items keep their own class.
    EXPECT_EQ(dynamic_cast<CountingCom*>(UIPackage::CreateObjectFromURL("ui://Base/MaskCom").get()), nullptr);
}

// The dialog itself keeps its normal class here. Only the child made from the registered item
// changes, so children must be created through the same registry as top-level objects.
TEST_F(UIPackageTest, ExtensionsApplyToNestedComponentsToo) {
    UIObjectFactory::SetPackageItemExtension<CountingCom>("ui://Base/CloseButton");
    auto obj = UIPackage::CreateObjectFromURL("ui://Base/DemoDialog");
    auto* dialog = dynamic_cast<GComponent*>(obj.get());
    EXPECT_NE(dynamic_cast<CountingCom*>(dialog->GetChild("btnClose")), nullptr);
}

// A typed lookup can fail in two ways, and the log must tell them apart. A missing child is
// reported with the component's URL and the child's name, a child of another class with its name
// and its real type.
TEST_F(UIPackageTest, TypedLookupLogsComponentAndChildWhenMissingOrOfAnotherType) {
    auto obj = UIPackage::CreateObjectFromURL("ui://Base/DemoDialog");
    auto* dialog = dynamic_cast<GComponent*>(obj.get());
    EXPECT_EQ(dialog->GetChild<GButton>("btnMissing"), nullptr);
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "ui://Base/DemoDialog"));
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "btnMissing"));
    env.Log().Clear();
    EXPECT_EQ(dialog->GetChild<GButton>("titleTxt"), nullptr);
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "titleTxt"));
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "GTextField"));
    // The untyped lookup is silent: it serves "if present" checks.
    env.Log().Clear();
    EXPECT_EQ(dialog->GetChild("fitComponent"), nullptr);
    EXPECT_EQ(env.Log().Count(engine::LogLevel::Error), 0u);
}

// Removing a package ends lookup and creation, but an object already built stays usable and still
// knows its URL. Creating by URL does not bring the package back; AddPackage has to be called
// again.
TEST_F(UIPackageTest, ObjectsOutliveTheRemovalOfTheirPackage) {
    auto obj = UIPackage::CreateObjectFromURL("ui://Base/DemoDialog");
    UIPackage::RemovePackage("Base");
    EXPECT_EQ(UIPackage::GetByName("Base"), nullptr);
    EXPECT_EQ(obj->ResourceURL(), "ui://Base/DemoDialog");
    EXPECT_EQ(UIPackage::CreateObjectFromURL("ui://Base/MaskCom"), nullptr);
    EXPECT_NE(UIPackage::AddPackage("UI/Base"), nullptr);
}

// Bad.json does not parse, while List.json is valid JSON with an array at the top where an object
// is needed. Both are left out without stopping the load, and Good takes its name from its file.
TEST_F(UIPackageTest, UnreadableItemsAreSkippedAndTheRestLoads) {
    UIPackage* pkg = guitest::AddPackageFiles(env.DataDir(), "Broken",
                                              {{"package.json", R"({"name": "Broken"})"},
                                               {"Good.json", R"({"size": [10, 20]})"},
                                               {"Bad.json", "{ not json"},
                                               {"List.json", R"([1, 2])"}});
    ASSERT_NE(pkg, nullptr);
    EXPECT_NE(pkg->GetItem("Good"), nullptr);
    EXPECT_EQ(pkg->GetItem("Bad"), nullptr);
    EXPECT_EQ(pkg->GetItem("List"), nullptr);
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "Bad.json"));
    EXPECT_EQ(UIPackage::CreateObject("Broken", "Good")->Size(), (Vec2{10, 20}));
}

TEST_F(UIPackageTest, ChildWithUnknownTypeOrMissingSourceIsLeftOut) {
    guitest::AddPackageFiles(
        env.DataDir(), "Odd",
        {{"package.json", R"({"name": "Odd"})"}, {"Com.json", R"({"size": [100, 100], "children": [
                                  {"type": "hologram", "name": "a"},
                                  {"src": "Nothing", "name": "b"},
                                  {"type": "text", "name": "c", "text": "kept"}]})"}});
    auto com = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Odd", "Com"));
    ASSERT_NE(com, nullptr);
    EXPECT_EQ(com->NumChildren(), 1);
    EXPECT_EQ(com->GetChild("c")->Text(), "kept");
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "hologram"));
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "ui://Odd/Nothing"));
}

// Authored values of the wrong JSON type: the package loads, every item builds,
// the log names package, item and field, and the field keeps its default.
TEST_F(UIPackageTest, FieldsOfTheWrongTypeAreLoggedAndTakeTheirDefault) {
    // Each JSON file besides package.json is one item, while the image and the movie clip are
    // declared inside package.json. Most of the entries have valid neighbours, so a bad field can
    // be seen not to spoil the good ones.
    const std::map<std::string, std::string> files = {
        {"package.json", R"({"name": "Typos", "images": {"pic": {"scale9": [1, "x", 3, 4]}},
                             "movieclips": {"spin": {"frames": [7, "none.png"], "interval": "fast"}}})"},
        {"Wide.json", R"({"size": ["wide", 100]})"},
        {"Margin.json", R"({"size": [100, 100], "margin": "10", "opaque": 1})"},
        {"List.json", R"({"type": "list", "size": [100, 100], "margin": [1, "2", 3, 4], "lineGap": "big",
                          "layout": 3})"},
        {"Child.json", R"({"size": [100, 100], "children": [
            {"type": "text", "name": "label", "xy": [5, 5], "alpha": "half", "fontSize": "large", "text": 12}]})"},
        {"Parts.json", R"({"size": [100, 100],
            "controllers": [{"name": "c1", "pages": ["up", "down"], "selected": "1"}, 5],
            "transitions": [{"name": "t1", "autoPlay": "yes", "items": [{"type": "xy", "time": "0"}]}],
            "children": [{"type": "graph", "name": "box", "xy": [10, 20], "size": [5, 5],
                          "gears": {"xy": {"controller": "c1", "values": {"down": ["a", 1]}}, "look": 3}}]})"},
    };
    UIPackage* pkg = guitest::AddPackageFiles(env.DataDir(), "Typos", files);
    ASSERT_NE(pkg, nullptr);
    // One bad entry drops the pair as a whole: with ["wide", 100] the item has width 0, and the
    // built object below is 0 by 0, not 0 by 100.
    EXPECT_EQ(pkg->GetItem("Wide")->width, 0);
    EXPECT_EQ(pkg->GetItem("pic")->scale9[1], 0);

    // One row per item to build: its name, the log fragments that must appear, and a check on the
    // finished object.
    struct Case {
        const char* item;
        std::vector<std::string> logged;  // "item 'X'" and the fields named
        std::function<void(GObject&)> check;
    };
    const Case cases[] = {
        {"Wide",
         {"item 'Wide'", "field 'size'"},
         [](GObject& o) {
             EXPECT_EQ(o.Size(), (Vec2{0, 0}));
         }},
        {"Margin",
         {"item 'Margin'", "field 'margin'", "field 'opaque'"},
         [](GObject& o) {
             EXPECT_FLOAT_EQ(o.As<GComponent>()->GetMargin().top, 0);
             // The valid size next to the two bad fields still applies.
             EXPECT_EQ(o.Size(), (Vec2{100, 100}));
         }},
        {"List",
         {"item 'List'", "field 'margin'", "field 'lineGap'", "field 'layout'"},
         [](GObject& o) {
             auto* list = dynamic_cast<GList*>(&o);
             // An ASSERT inside a lambda leaves only that lambda. It protects the lines below it
             // from a null pointer, and the loop goes on to the next row.
             ASSERT_NE(list, nullptr);
             EXPECT_FLOAT_EQ(list->LineGap(), 0);
             EXPECT_EQ(list->Layout(), ListLayoutType::SingleColumn);
             EXPECT_FLOAT_EQ(list->GetMargin().left, 0);
         }},
        {"Child",
         {"item 'Child > label'", "field 'alpha'", "field 'fontSize'", "field 'text'"},
         [](GObject& o) {
             auto* label = o.As<GComponent>()->GetChild<GTextField>("label");
             ASSERT_NE(label, nullptr);
             // Alpha and font size fall back to their defaults, while the correctly written
             // position is kept. The label is reported as 'Child > label', the parent's name
             // followed by the child's.
             EXPECT_FLOAT_EQ(label->Alpha(), 1);
             EXPECT_EQ(label->FontSize(), TextStyle{}.size);
             EXPECT_EQ(label->Position(), (Vec2{5, 5}));
         }},
        {"Parts",
         {"item 'Parts'", "field 'selected'", "field 'controllers'", "field 'autoPlay'", "field 'time'",
          "item 'Parts > box'", "field 'values.down'", "field 'gears.look'"},
         [](GObject& o) {
             auto* com = o.As<GComponent>();
             Controller* c1 = com->GetController("c1");
             ASSERT_NE(c1, nullptr);
             // The selected page was written as the string "1", so the controller starts on page 0
             // instead of page 1.
             EXPECT_EQ(c1->SelectedIndex(), 0);
             ASSERT_NE(com->GetTransition("t1"), nullptr);
             EXPECT_FALSE(com->GetTransition("t1")->AutoPlay());
             // Switching to page "down" makes the position gear act. Its value for that page,
             // ["a", 1], cannot be read, so the box has to stay at its authored position.
             c1->SetSelectedIndex(1);
             EXPECT_EQ(com->GetChild("box")->Position(), (Vec2{10, 20}));
         }},
        {"spin",
         {"item 'spin'", "field 'frames'", "field 'interval'"},
         [](GObject& o) { EXPECT_FLOAT_EQ(dynamic_cast<GMovieClip&>(o).Interval(), 0.1f); }},
    };
    for (const Case& c : cases) {
        // Whatever loading logged is wiped here, so the expected messages have to be written while
        // the item is being built. This also keeps one row from passing on the messages of
        // another.
        env.Log().Clear();
        auto obj = pkg->CreateObject(c.item);
        ASSERT_NE(obj, nullptr) << c.item;
        for (const std::string& part : c.logged)
            EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, part)) << c.item << ": " << part << "\n"
                                                                           << env.Log().Dump();
        EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "package 'Typos'")) << c.item;
        c.check(*obj);
    }
}

// Walks the real package directory, so newly added packages and items are covered without editing
// the test. Directories without a package.json are skipped. The log is cleared per item so that a
// failure names the item that caused the error and prints its messages.
TEST_F(UIPackageTest, EveryItemOfTheShippedPackagesBuildsWithoutErrors) {
    namespace fs = std::filesystem;
    for (auto& entry : fs::directory_iterator(UIPackage::Root())) {
        if (!fs::exists(entry.path() / "package.json")) continue;
        UIPackage* pkg = UIPackage::AddPackage(entry.path().filename().string());
        ASSERT_NE(pkg, nullptr) << entry.path();
        for (const std::string& name : pkg->ItemNames()) {
            env.Log().Clear();
            EXPECT_NE(pkg->CreateObject(name), nullptr) << pkg->Name() << "/" << name;
            EXPECT_EQ(env.Log().Count(engine::LogLevel::Error), 0u) << pkg->Name() << "/" << name << "\n"
                                                                    << env.Log().Dump();
        }
    }
}

// The callback must not run inside the call itself, even though the item could be built at once;
// one frame later it has run. Callers can therefore finish their own setup first. The object is
// moved into made, which keeps it alive for the checks.
TEST_F(UIPackageTest, AsyncCreationDeliversOnALaterFrame) {
    std::shared_ptr<GObject> made;
    bool called = false;
    UIPackage::CreateObjectAsync("Base", "MaskCom", [&](std::shared_ptr<GObject> obj) {
        called = true;
        made = std::move(obj);
    });
    EXPECT_FALSE(called);
    env.RunFrames(1);
    EXPECT_TRUE(called);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ResourceURL(), "ui://Base/MaskCom");
}

}  // namespace
