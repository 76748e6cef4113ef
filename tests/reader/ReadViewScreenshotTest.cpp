// The reading screen as a user sees it: an intro box unfolded and typed, the
// return and settings buttons on the stage. QM_SCREENSHOT_DIR keeps a copy.

#include <cstdlib>

#include "Art.h"
#include "ReaderTestSupport.h"
#include "gui/FontManager.h"
#include "gui/GList.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPackage.h"
#include "reader/ReadClothRoomView.h"
#include "reader/ReadMessageDialog.h"
#include "reader/ReadPhoneDialog.h"
#include "reader/ReadRoleSelectDialog.h"
#include "reader/ReadTopUIControl.h"
#include "reader/RoleIconComponent.h"
#include "reader/RoleStarEffectCom.h"
#include "reader/RoleSubComponent.h"
#include "storage/ResCacheMgrBase.h"
#include "story/ChapterMgr.h"
#include "story/CloakRoomMgr.h"
#include "story/RoleMgr.h"
#include "support/Screenshot.h"
#include "ui/ResLoader.h"

namespace {

using readertest::Chat;
using readertest::Json;

// The tests share one rhythm: register a font where text matters, open the offscreen target, bring
// the story or objects to a resting state, take a picture, then measure rectangles of it. Varied,
// Mean and Count read the last picture taken, so Shoot has to come before them.
class ReadViewScreenshotTest : public readertest::ReaderTest {
protected:
    int Varied(int x, int y, int w, int h) const { return screen.Varied(x, y, w, h); }
    // Saves the offscreen frame (and a copy under QM_SCREENSHOT_DIR) and reads it back.
    void Shoot(const std::string& name) { screen.Take(env.DataDir(), name); }
    // Mean of one channel over a rectangle (0 red, 1 green, 2 blue).
    double Mean(int x, int y, int w, int h, int channel) const {
        // The rectangle must have an area, since the sum is divided by w * h. A channel other than
        // 0 or 1 reads blue.
        double sum = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const qmtest::Pixel p = screen.At(i, j);
                sum += channel == 0 ? p.r : channel == 1 ? p.g : p.b;
            }
        return sum / (w * h);
    }
    // The sample story's harbour and Orrin's four layers, drawn by the sample generator.
    static std::map<std::string, std::string> OrrinFiles() {
        // The part names carry the skin suffix "_1" and match the picture files below, so
        // "jacket_1" finds cloth/jacket_1.png. The picker test replaces this table with base
        // names.
        Json roles = {{"1110002",
                       {{"name", "Orrin"},
                        {"body", "b_02_1"},
                        {"cloth", "jacket_1"},
                        {"hair", "grey_1"},
                        {"multiple_skin", "0"},
                        {"gender", "male"}}}};
        const std::string dir = "images/role/1110002/";
        return {{"config/story_cfg_role.json", roles.dump()},
                {"images/bg/harbor_dusk.jpg", samplegen::Art::Scene("harbor_dusk")},
                {dir + "body/b_02_1.png", samplegen::Art::Body("1", 1)},
                {dir + "face/neutral_1.png", samplegen::Art::Face("neutral", "1")},
                {dir + "face/smile_1.png", samplegen::Art::Face("smile", "1")},
                {dir + "cloth/jacket_1.png", samplegen::Art::Cloth("jacket", "1")},
                {dir + "hair/grey_1.png", samplegen::Art::Hair("grey", "1")}};
    }
    std::map<std::string, std::string> Roles() {
        // Names and bodies only, with no pictures, which is enough for the thread and the call,
        // where names and text are measured.
        const Json roles = {{"1110001", {{"name", "Wren"}, {"body", "b_01_2"}}},
                            {"1110003", {{"name", "Mara"}, {"body", "b_03_1"}}},
                            {"1110004", {{"name", "Unknown number"}, {"body", "b_04_1"}}}};
        return {{"config/story_cfg_role.json", roles.dump()}};
    }
    qmtest::Screenshot screen;
};

// Takes the extra fields by value, so the caller's object is not changed. The role and content are
// written last and replace fields of the same name in it.
Json Said(int type, const char* role, const std::string& content, Json extra = Json::object()) {
    extra["role_id"] = role;
    extra["content"] = content;
    return Chat(type, extra);
}

// The key "5" is what a chat's select_id of 5 refers to. Both options lead to chat 4, and only the
// second has a price, so one set of options shows a free and a paid bar together.
const Json CHOICE = {{"5",
                      {{"a", {{"content", "Who are you?"}, {"next_id", "4"}}},
                       {"b", {{"content", "Trace the number."}, {"next_id", "4"}, {"price", "20"}}}}}};

TEST_F(ReadViewScreenshotTest, AThreadShowsItsTitleBubblesAndAPaidOption) {
    // The font is registered before the story is entered, so the text has something to be drawn
    // with when the screen is built.
    ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
    ASSERT_TRUE(screen.Open());
    Json chats = {{"1", Said(7, "1110004", "Unknown number")},
                  {"2", Said(7, "1110004", "Don't light the lamp tonight.")},
                  {"3", Said(7, "1110001", "Who is this? How did you get this number?", {{"select_id", 5}})},
                  {"4", Chat(1, {{"content", "Quiet."}})}};
    ASSERT_TRUE(
        Enter(storytest::MakeNovel(78), StoryDir("novel_78", Merge(Chapter(0, chats, CHOICE), Roles()))));
    // No tap is needed to get from chat 1 to chat 2: the opening line, which gives the title,
    // moves on by itself. Chat 2 then waits for the tap below.
    ASSERT_TRUE(WaitDone("2"));
    auto* box = Engine()->dialogControl->messageDialog.get();
    ASSERT_TRUE(gui::TestDriver::Tap(box->dialogList->GetChildAt(0)));
    ASSERT_TRUE(WaitDone("3"));
    // Gives the new bubble and the options time to settle before the picture is taken.
    env.RunSeconds(1.5);
    Shoot("read_message.png");
    EXPECT_GT(Varied(100, 180, 550, 80), 1500) << "the thread's title";
    EXPECT_GT(Varied(200, 300, 380, 120), 1500) << "the first bubble";
    EXPECT_GT(Varied(100, 660, 550, 160), 1500) << "the two options, the paid one with its price";
    // A paid option is on screen: the balance it would be charged from shows.
    EXPECT_TRUE(Engine()->readTopUIControl->diamondInfoToken->Visible());
    // Counts pixels within 50 of the given blue in the bar, so the balance has to be really drawn
    // and not just marked visible.
    EXPECT_GT(screen.Count(24, 136, 180, 52, {80, 180, 250}, 50), 100) << "the diamond balance in the bar";
    // The two options are the last entries of the list, so the one before the last is the first
    // option, the free one. Tapping it spends nothing and lets the story go on to chat 4.
    ASSERT_TRUE(gui::TestDriver::Tap(box->dialogList->GetChildAt(box->dialogList->NumChildren() - 2)));
    env.RunSeconds(1);
    EXPECT_FALSE(Engine()->readTopUIControl->diamondInfoToken->Visible())
        << "gone once the free option is taken";
}

TEST_F(ReadViewScreenshotTest, ACallShowsTheCallerAndTheSelfLineWithItsOptions) {
    ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
    ASSERT_TRUE(screen.Open());
    Json chats = {{"1", Said(6, "1110003", "Mara calling...")},
                  {"2", Said(6, "1110003", "Did you make it to the island?")},
                  {"3", Said(6, "1110001", "Tell her how it is.", {{"select_id", 5}})},
                  {"4", Chat(1, {{"content", "Quiet."}})}};
    ASSERT_TRUE(
        Enter(storytest::MakeNovel(79), StoryDir("novel_79", Merge(Chapter(0, chats, CHOICE), Roles()))));
    ASSERT_TRUE(WaitDone("2"));
    env.RunSeconds(1);
    // Taps the call's full touch area by its path. As in the thread, the first line passed by
    // itself and the second waits for the reader.
    ASSERT_TRUE(gui::TestDriver::Tap("ReadView/PhoneDialog/globalTouch"));
    ASSERT_TRUE(WaitDone("3"));
    env.RunSeconds(2);
    Shoot("read_phone.png");
    EXPECT_GT(Varied(75, 370, 600, 56), 800) << "the caller's name";
    EXPECT_GT(Varied(60, 840, 630, 170), 1500) << "the self line";
    EXPECT_GT(Varied(80, 1040, 590, 180), 1500) << "the two options";
    EXPECT_TRUE(Engine()->readTopUIControl->diamondInfoToken->Visible());
    EXPECT_GT(screen.Count(24, 136, 180, 52, {80, 180, 250}, 50), 100) << "the diamond balance in the bar";
    gui::GList* options = Engine()->dialogControl->phoneDialog->optionList;
    // The gap below reads both bars, so exactly two must be there first.
    ASSERT_TRUE(options && options->NumChildren() == 2);
    // The space is the top of the second bar minus the bottom of the first (its Y plus its
    // height). Bars that touch give 0 and overlapping ones a negative number.
    EXPECT_GE(options->GetChildAt(1)->Y() - (options->GetChildAt(0)->Y() + options->GetChildAt(0)->Height()),
              10)
        << "a gap between the option bars";
}

TEST_F(ReadViewScreenshotTest, TheIntroBoxAndBothButtonsShow) {
    ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
    ASSERT_TRUE(screen.Open());
    Json chats = {{"1", Chat(0, {{"content", "The Lantern Keeper\nPrologue: Arrival"}})}};
    ASSERT_TRUE(Enter(storytest::MakeNovel(72), StoryDir("novel_72", Chapter(0, chats))));
    ASSERT_TRUE(WaitDone("1"));
    // Long enough for the box to unfold and both lines of the text to be typed out.
    env.RunSeconds(3);
    Shoot("read_view.png");
    EXPECT_GT(Varied(100, 520, 550, 260), 2000) << "the intro text on its box";
    EXPECT_GT(Varied(24, 48, 80, 80), 200) << "the return button";
    EXPECT_GT(Varied(646, 48, 80, 80), 200) << "the settings button";
}

// The sample story's harbour at dusk with Orrin speaking, mirrored on the
// right as the story is overturned, under the rain.
TEST_F(ReadViewScreenshotTest, TheHarbourOrrinMirroredOnTheRightAndTheRain) {
    ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
    // Set before the story is entered, so that the scene and the role's layers load their
    // pictures. It is taken away again once the picture has been shot.
    ResCacheMgrBase::SetLoaderAllocator([] { return ResLoader::Allocate(); });
    ASSERT_TRUE(screen.Open());
    Json roles = {{"1110002",
                   {{"name", "Orrin"},
                    {"body", "b_02_1"},
                    {"cloth", "jacket_1"},
                    {"hair", "grey_1"},
                    {"multiple_skin", "0"},
                    {"gender", "male"}}}};
    // The numbers in the scene fields are given as strings. Effect "2" is the rain, and the scene
    // and face ids match the files OrrinFiles supplies.
    Json chats = {{"1", Chat(2, {{"role_id", "1110002"},
                                 {"content", "Storms come here without warning. Like that one."},
                                 {"scene_bg_id", "harbor_dusk"},
                                 {"scene_effect", "2"},
                                 {"face_id", "neutral"}})}};
    auto files = Merge(Chapter(0, chats), OrrinFiles());
    auto novel = storytest::MakeNovel(101);
    // Overturning is what mirrors the figure, and it must be set before Enter, which builds the
    // stage from the novel.
    novel->overTurn = 1;
    ReadMainControl* engine = Enter(novel, StoryDir("novel_101", files));
    ASSERT_TRUE(engine && WaitDone("1"));
    env.RunSeconds(2);
    auto* right = engine->roleControl->rightRoleNode;
    // A horizontal scale of -1 flips the figure without changing its size.
    EXPECT_FLOAT_EQ(right->ScaleX(), -1) << "Orrin is mirrored";
    Shoot("read_view_stage.png");
    ResCacheMgrBase::SetLoaderAllocator(nullptr);
    EXPECT_GT(Varied(0, 120, 750, 300), 20000) << "the harbour sky, with the rain over it";
    EXPECT_GT(Varied(330, 420, 380, 420), 20000) << "Orrin on the right";
    // Compares two rectangles of the same size and height on the screen, so the scene and rain
    // behind them weigh about the same and the difference comes from the figure.
    EXPECT_LT(Varied(0, 420, 200, 400), Varied(400, 420, 200, 400)) << "nobody on the left";
    // The speech box is opaque: Orrin's jacket does not show through its lower right corner.
    EXPECT_EQ(screen.Count(440, 860, 240, 50, {255, 250, 242}, 6), 240 * 50) << "the box over Orrin";
    // The rain's streaks are lighter than the dusk behind them: the sky is brighter than without rain.
    EXPECT_GT(Mean(0, 120, 750, 300, 2), 40) << "the sky is not black";
}

// The head icon of the message and call boxes and the look picker's preview
// with its stars, on the reading screen's own package.
TEST_F(ReadViewScreenshotTest, TheHeadIconAndThePreviewWithItsStarsDrawOrrin) {
    ResCacheMgrBase::SetLoaderAllocator([] { return ResLoader::Allocate(); });
    ASSERT_TRUE(screen.Open());
    // No view is opened in this test, so the package has to be added by hand before objects are
    // created from it.
    gui::UIPackage::AddPackage("Read");
    auto novel = storytest::MakeNovel(101);
    novel->overTurn = 0;
    // The story is switched before the role table is read, because the table comes from that
    // story's files.
    NovelMgr::Inst().SwitchNovel(novel, StoryDir("novel_101", OrrinFiles()));
    RoleMgr::Inst().InitRoleConfig();
    auto backdrop = gui::UIPackage::CreateObject("Read", "ReadView");
    // Added first, so the preview, the stars and the icon are drawn above it.
    gui::GRoot::Inst().AddChild(backdrop);
    // The extension must be registered before the object is created. Otherwise the factory makes a
    // plain component, the cast below gives null and the assertion on the three objects stops the
    // test.
    gui::UIObjectFactory::SetPackageItemExtension<RoleStarEffectCom>(RoleStarEffectCom::URL);
    auto stars = std::dynamic_pointer_cast<RoleStarEffectCom>(
        gui::UIPackage::CreateObject("Read", "RoleStarEffectCom"));
    auto preview = gui::UIPackage::CreateObject("Read", "RolePreview");
    auto icon = gui::UIPackage::CreateObject("Read", "RoleIcon");
    ASSERT_TRUE(stars && preview && icon);
    preview->SetXY(65, 140);
    stars->SetXY(125, 300);
    icon->SetXY(40, 1150);
    // The list needs a single element type, so the stars' pointer is cast to the base type the
    // other two already have.
    for (const auto& object : {preview, std::static_pointer_cast<gui::GObject>(stars), icon})
        gui::GRoot::Inst().AddChild(object);
    RoleSubComponent sub(preview->As<gui::GComponent>());
    // Here the parts are passed with their skin suffix and match the picture files directly. The
    // icon below gets only a role id and takes the rest from the role table.
    sub.InitRole("1110002", "b_02_1", "jacket_1", "grey_1", "smile_1");
    RoleIconComponent head(icon->As<gui::GComponent>());
    auto chat = std::make_shared<ChapterChat>();
    chat->roleId = "1110002";
    head.InitRole(chat);
    stars->PrePlay();
    env.RunSeconds(1);
    // Both figures must have all four layers done before the picture is taken, or a half-dressed
    // one could still pass the variation check.
    EXPECT_EQ(sub.hadLoadCount, 4);
    EXPECT_EQ(head.hadLoadCount, 4);
    Shoot("read_role_views.png");
    ResCacheMgrBase::SetLoaderAllocator(nullptr);
    EXPECT_GT(Varied(200, 300, 350, 500), 20000) << "the preview's figure";
    EXPECT_GT(Varied(45, 1155, 110, 110), 2000) << "the head icon";
}

}  // namespace

namespace {

// The look picker on a paid outfit: Orrin in the jacket, the stars, the
// numbered text and the buy button with its price.
TEST_F(ReadViewScreenshotTest, ThePickerShowsAPaidLookWithItsStarsAndPrice) {
    ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
    ResCacheMgrBase::SetLoaderAllocator([] { return ResLoader::Allocate(); });
    ASSERT_TRUE(screen.Open());
    // The key "7" is the select_id of the chat below. Both looks use the same jacket, so the
    // figure is the same on each page and only the text and the price differ.
    const Json looks = {{"7",
                         {{"a",
                           {{"content", "A sea jacket, salt-worn."},
                            {"next_id", "2"},
                            {"goodstype", "cloth"},
                            {"goodsid", "jacket"}}},
                          {"b",
                           {{"content", "The harbour master's coat."},
                            {"next_id", "2"},
                            {"goodstype", "cloth"},
                            {"goodsid", "jacket"},
                            {"price", "25"}}}}}};
    Json chats = {{"1", Chat(3, {{"role_id", "1110002"}, {"select_id", 7}})},
                  {"2", Chat(1, {{"content", "Quiet."}})}};
    auto novel = storytest::MakeNovel(80);
    novel->overTurn = 0;
    // The picker names parts by their base names and adds the skin itself.
    const Json roles = {
        {"1110002", {{"name", "Orrin"}, {"body", "b_02_1"}, {"cloth", "jacket"}, {"hair", "grey"}}}};
    const std::map<std::string, std::string> config = {{"config/story_cfg_role.json", roles.dump()}};
    // OrrinFiles also holds a role table under the same path as config, so the two collide in the
    // merge. Swapping the arguments could change which table the story gets, and the picker needs
    // the one with base names.
    ASSERT_TRUE(
        Enter(novel, StoryDir("novel_80", Merge(config, Merge(Chapter(0, chats, looks), OrrinFiles())))));
    ASSERT_TRUE(WaitDone("1"));
    auto* box = Engine()->dialogControl->selectDialog.get();
    // Turns the carousel from the first look, index 0, to the paid one, index 1. The handler is
    // called directly rather than through a tap.
    box->OnClickRightBtn();
    env.RunSeconds(1.5);
    ASSERT_EQ(box->pageNowIndex, 1);
    Shoot("read_role_select.png");
    ResCacheMgrBase::SetLoaderAllocator(nullptr);
    EXPECT_GT(Varied(250, 300, 250, 500), 20000) << "Orrin in the carousel";
    EXPECT_GT(Varied(80, 1070, 590, 120), 1500) << "the numbered text";
    EXPECT_GT(Varied(230, 1215, 290, 80), 1500) << "the buy button and its price";
    // The panel's top is opaque: Orrin's trousers below the carousel do not show through it.
    EXPECT_EQ(screen.Count(290, 1052, 170, 24, {255, 255, 255}, 4), 170 * 24) << "the panel over his legs";
}

}  // namespace

namespace {

// The cloakroom on a paid outfit: Wren in the carousel, the kind, the
// chapter box, the numbered text and the buy button.
TEST_F(ReadViewScreenshotTest, TheCloakroomShowsAPaidOutfitInItsCarousel) {
    ASSERT_TRUE(gui::FontManager::Inst().RegisterDefaultFromSettings());
    ResCacheMgrBase::SetLoaderAllocator([] { return ResLoader::Allocate(); });
    ASSERT_TRUE(screen.Open());
    const std::string lead = "1110001";
    const std::string dir = "images/role/" + lead + "/";
    const Json roles = {
        {lead, {{"name", "Wren"}, {"body", "b_01_1"}, {"cloth", "jacket"}, {"hair", "grey"}}}};
    // Both offers are clothes for the same role and differ in item, option id and price. The empty
    // price given to the jacket makes the coat the paid one.
    auto offer = [&](const char* id, const char* option, const char* price) {
        return Json{{"role_id", lead},
                    {"goodstype", "cloth"},
                    {"goodsid", id},
                    {"option_id", option},
                    {"price", price}};
    };
    // The key "1" is the chapter the offers belong to. It has to agree with the chapter index set
    // further down, or the wardrobe has nothing to show for that chapter.
    const Json wardrobe = {{"1", {offer("coat", "o1", "30"), offer("jacket", "o2", "")}}};
    // Holds a picture for both outfits, the worn jacket and the coat on offer, along with Wren's
    // body, face and hair, so the carousel can draw either.
    const std::map<std::string, std::string> files = {
        {"config/story_cfg_role.json", roles.dump()},
        {"config/cloakroom_config.json", wardrobe.dump()},
        {dir + "body/b_01_1.png", samplegen::Art::Body("1", 1)},
        {dir + "face/neutral_1.png", samplegen::Art::Face("neutral", "1")},
        {dir + "cloth/coat_1.png", samplegen::Art::Cloth("coat", "1")},
        {dir + "cloth/jacket_1.png", samplegen::Art::Cloth("jacket", "1")},
        {dir + "hair/grey_1.png", samplegen::Art::Hair("grey", "1")}};
    Json chats = {{"1", Said(2, "1110001", "Something warmer, perhaps.")}};
    auto novel = storytest::MakeNovel(81);
    novel->overTurn = 0;
    ASSERT_TRUE(Enter(novel, StoryDir("novel_81", Merge(Chapter(0, chats), files))));
    ASSERT_TRUE(WaitDone("1"));
    // Both managers keep a chapter index of their own, so both are set to 1 before the cloakroom
    // is opened.
    ChapterMgr::Inst().chapterIndex = 1;
    CloakRoomMgr::Inst().SetChapterIndex(1);
    Engine()->clothRoomControl->OnClickClothRoomBtn();
    env.RunSeconds(0.5);
    // The view is looked up in the scene by name after half a second. If it did not open, the
    // pointer stays null and the assertion stops the test before the kind is chosen.
    engine::GameObject* found = engine::Scene::Find(ReadClothRoomView::VIEW_NAME);
    auto* view = found ? found->GetComponent<ReadClothRoomView>() : nullptr;
    ASSERT_TRUE(view);
    // Picks the kind that both offers belong to, then the wait lets the carousel load and settle
    // before the shot.
    view->OnClickKind(ReadCloakRoomType::Cloth);
    env.RunSeconds(1.5);
    Shoot("read_cloakroom.png");
    ResCacheMgrBase::SetLoaderAllocator(nullptr);
    EXPECT_GT(Varied(250, 300, 250, 500), 20000) << "Wren in the carousel";
    EXPECT_GT(Varied(60, 1056, 630, 150), 1500) << "the kind, the chapter box and the text";
    EXPECT_GT(Varied(230, 1215, 290, 80), 1500) << "the buy button and its price";
}

}  // namespace
