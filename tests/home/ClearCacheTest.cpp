// The clear-cache screen: selection sums and keys, the deletion's choice of
// what goes (held stories, links, odd names, whole-story packages) and its
// records, also after the screen has closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "DrawerFixtures.h"
#include "HomeFixtures.h"
#include "engine/EventBus.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "engine/Worker.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "gui/UIPanel.h"
#include "home/ClearCacheView.h"
#include "net/NetConfig.h"
#include "platform/SDKMgr.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/PathUtil.h"
#include "story/NovelMgr.h"
#include "story/NovelUtils.h"
#include "story/NovelZipLoader.h"
#include "ui/CommonLoadUtil.h"
#include "ui/CommonWinMgr.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewFactory.h"

namespace {

namespace fs = std::filesystem;
using hometest::GatedService;
using nettest::PumpUntil;

// 32 hex digits, used in two roles: as the value stored under the install keys, and as the suffix
// that makes a name such as novel_201_<digits> a whole-story package.
const std::string MD5 = "0123456789abcdef0123456789abcdef";

// Creates missing parent directories and replaces the content of an existing file. The byte count
// matters only where a test looks at sizes.
void Touch(const fs::path& path, size_t bytes = 10) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << std::string(bytes, 'x');
}

// Sorted because directory iteration has no fixed order. A directory that does not exist gives an
// empty list instead of an exception, and links are listed by their own name.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Tests put stories on disk and in LocalStorage with Install, load the screen with Open, select
// through events or clicks, and delete with Confirm. The deletion runs on a worker, so its end is
// awaited through the clear_cache_success event that the bridge log records.
class ClearCacheTest : public uitest::UiTest {
protected:
    GatedService service;
    hometest::BridgeLog bridge;
    // Stands for files beyond the data directory. Links placed in the cache point here, and its
    // content has to survive each deletion.
    qmtest::TempDir outside{"qm-clear-outside"};

    void SetUp() override {
        UiTest::SetUp();
        fs::copy(engine::AssetsDir() + "/ui/Clear", assets.Path() + "/ui/Clear", fs::copy_options::recursive);
        CommonWinMgr::RegisterViewClasses();
        ViewFactory::Register<ClearCacheView>("ClearCacheView");
        SDKMgr::Inst().UseInterface(std::make_unique<hometest::RecordingBridge>(&bridge));
        // This list is static and outlives a test. It is emptied here and in TearDown so that a
        // story marked as downloading in one test is not held back in the next.
        NovelUtils::preloadingNovelIdList.clear();
        NetConfig::ResetForTests();
        engine::Settings::Inst().Set("server.url.production", service.http.Url());
        NetConfig::Init();
        // Builds one story per requested id. The comma added at the end lets the loop treat the
        // last id like the others: "101,102" becomes "101,102," and yields two entries. Each story
        // reports latestChapter 3, whatever is installed.
        service.Answer("/brindle/novel/getids", [](const GatedService::Request& r) {
            std::string list, ids = r.params.at("ids") + ",";
            for (size_t start = 0, comma; (comma = ids.find(',', start)) != std::string::npos;
                 start = comma + 1)
                list += std::string(list.empty() ? "" : ",") + R"({"id":)" +
                        ids.substr(start, comma - start) + R"(,"title":"Story )" +
                        ids.substr(start, comma - start) + R"(","latestChapter":3})";
            return GatedService::Data(R"({"list":[)" + list + R"(],"count":9})");
        });
    }
    void TearDown() override {
        NovelUtils::preloadingNovelIdList.clear();
        NetConfig::ResetForTests();
        UiTest::TearDown();
    }
    std::string Books() { return NovelZipLoader::GetNovelsDir(); }
    // An installed interactive story: its directory, packages and install records.
    void Install(int id, int chapters = 4) {
        // Leaves chapters + 1 install keys, one for the config and one per chapter: five for the
        // default of 4, three for 2, two for 1. The 1000 bytes give the directory a size the tests
        // can recognise.
        Touch(fs::path(Books()) / ("novel_" + std::to_string(id)) / "config.json", 1000);
        Touch(fs::path(Books()) / ("novel_" + std::to_string(id) + "_chapter_config.zip"));
        LocalStorage::SetString(LocalStorageKeys::GetNovelChapterMetaKey(id, "config"), MD5);
        for (int c = 0; c < chapters; ++c) {
            Touch(fs::path(Books()) /
                  ("novel_" + std::to_string(id) + "_chapter_" + std::to_string(c) + ".zip"));
            LocalStorage::SetString(LocalStorageKeys::GetNovelChapterMetaKey(id, std::to_string(c)), MD5);
        }
    }
    // The story list is filled only once the service has answered, hence the wait, and the extra
    // frame lets the rows be drawn. EXPECT is used because ASSERT cannot return from a function
    // with a result, so callers check for null themselves.
    ClearCacheView* Open() {
        EXPECT_TRUE(UIMgr::Inst().OpenView("ClearCacheView"));
        gui::UIPanel* panel = UIMgr::Inst().GetView("ClearCacheView");
        ClearCacheView* view = panel ? panel->Owner().GetComponent<ClearCacheView>() : nullptr;
        EXPECT_TRUE(PumpUntil([&] { return view && view->novelList.has_value(); }));
        env.RunFrames(1);
        return view;
    }
    // Null when the screen does not list the story. The view's novelList must already hold a
    // value, which Open waits for.
    NovelPtr Find(ClearCacheView* view, int id) {
        for (const auto& n : *view->novelList)
            if (n->id == id) return n;
        return nullptr;
    }
    // DeleteSelected is called directly instead of tapping through the alert, so the alert is
    // closed by hand afterwards. On return the deletion has only been started.
    void Confirm(ClearCacheView* view) {
        view->OnClickDeleteBtn();
        env.RunFrames(2);
        view->DeleteSelected();
        CommonWinMgr::Inst().CloseAlertMessageView();
    }
};

TEST_F(ClearCacheTest, SelectionSumsSizesAndCollectsTheStoredKeys) {
    Install(101, 4);  // config and chapters 0..3: five keys
    Install(102, 2);
    LocalStorage::SetString(LocalStorageKeys::GetNovelChapterMetaKey(102, "7"), MD5);  // beyond latestChapter
    ClearCacheView* view = Open();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->novelList->size(), 2u);
    EXPECT_EQ(view->totalSizeTxt->Text(), "(0B)");
    EXPECT_FALSE(view->deleteBtn->Enabled());
    NovelPtr a = Find(view, 101), b = Find(view, 102);
    ASSERT_TRUE(a && b);
    // At least, not exactly, 1000: config.json alone has that size, and other files may add to it.
    EXPECT_GE(a->localNovelDir.size, 1000);

    // One table row: the action, then the expected byte sum, number of collected keys and
    // select-all state. The steps build on each other, so their order matters.
    struct Step {
        const char* what;
        std::function<void()> act;
        int64_t total;
        size_t keys;
        bool all;
    };
    // Story 102 counts four keys: the config, chapters 0 and 1, and the stray chapter 7. Keys thus
    // come from what is stored, not from latestChapter. Deselecting 101 twice must not subtract
    // its size a second time.
    const std::vector<Step> steps = {
        {"select 101",
         [&] {
             engine::EventBus::Inst().Send(SelectNovelEvent{true, a});
         },
         a->localNovelDir.size, 5, false},
        {"select 102",
         [&] {
             engine::EventBus::Inst().Send(SelectNovelEvent{true, b});
         },
         a->localNovelDir.size + b->localNovelDir.size, 5 + 4, true},
        {"deselect 101",
         [&] {
             engine::EventBus::Inst().Send(SelectNovelEvent{false, a});
         },
         b->localNovelDir.size, 4, false},
        {"deselect 101 again",
         [&] {
             engine::EventBus::Inst().Send(SelectNovelEvent{false, a});
         },
         b->localNovelDir.size, 4, false},
        {"select all", [&] { view->OnSelectCmpClick(); }, a->localNovelDir.size + b->localNovelDir.size, 9,
         true},
        {"deselect all", [&] { view->OnSelectCmpClick(); }, 0, 0, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(view->totalSize, s.total);
        EXPECT_EQ(view->deleteKeyList.size(), s.keys);
        EXPECT_EQ(view->isSelect, s.all);
        EXPECT_EQ(view->selectAllBtn->Selected(), s.all);
        EXPECT_EQ(view->deleteBtn->Enabled(), s.total > 0);
    }
    // The config key comes first and the chapters follow in rising order. Selecting and
    // deselecting has left the stored records untouched.
    EXPECT_EQ(ClearCacheView::InstallKeysOf(101),
              (std::vector<std::string>{"meta_novel_101_chapter_config", "meta_novel_101_chapter_0",
                                        "meta_novel_101_chapter_1", "meta_novel_101_chapter_2",
                                        "meta_novel_101_chapter_3"}));
    EXPECT_EQ(view->totalSizeTxt->Text(), "(0B)");
}

// Row and button can both change the selection, so one tap must count once: selectFileCnt goes 0,
// 1, 0 over the test, and the byte sum ends at 0.
TEST_F(ClearCacheTest, ARowTapTogglesOnceAndARenderedRowKeepsItsSelection) {
    Install(101);
    ClearCacheView* view = Open();
    ASSERT_TRUE(view && view->list->NumChildren() == 1);
    auto* row = dynamic_cast<DeleteNovelItem*>(view->list->GetChildAt(0));
    ASSERT_TRUE(row);
    row->onClick.Call(row);
    EXPECT_TRUE(row->selectBtn->Selected());
    EXPECT_EQ(view->selectFileCnt, 1);
    // Rendered again (as after scrolling out and back): still selected; a tap deselects once.
    view->list->SetNumItems(1);
    // Fetched again because rendering may put another row object in this place.
    row = dynamic_cast<DeleteNovelItem*>(view->list->GetChildAt(0));
    EXPECT_TRUE(row->selectBtn->Selected());
    // A tap on the button itself toggles it first; the row then only reports it.
    row->selectBtn->SetSelected(false);
    row->onClick.Call(row);
    EXPECT_FALSE(row->selectBtn->Selected());
    EXPECT_EQ(view->selectFileCnt, 0);
    EXPECT_EQ(view->totalSize, 0);
    // With a default LocalNovelDir there is no time to show, so only the label remains.
    EXPECT_EQ(DeleteNovelItem::ModeTimeText(LocalNovelDir{}), "Last time: ");
}

TEST_F(ClearCacheTest, DeletionRemovesOnlyTheChosenStoriesFilesAndKeys) {
    Install(101);
    Install(201, 2);
    Install(303, 1);  // not selected
    // A whole-story package of 201 and leftovers of all kinds.
    Touch(fs::path(Books()) / ("novel_201_" + MD5) / "chat.json", 300);
    Touch(fs::path(Books()) / ("novel_201_" + MD5 + ".zip"));
    Touch(fs::path(Books()) / "novel_101_chapter_9.zip.temp");
    Touch(fs::path(CommonLoadUtil::GetTexturecacheDir()) / "abc");
    // Near misses for story 101: a longer id with the same leading digits, a chapter that is not a
    // number, an unknown ending after .zip, and a suffix that is not 32 hex digits. The 303
    // entries belong to the story not selected.
    const std::vector<std::string> kept = {
        "novel_1011", "novel_101_chapter_x.zip", "novel_101_chapter_2.zip.bak", "novel_101_notanmd5",
        "novel_303",  "novel_303_chapter_0.zip", "novel_303_chapter_config.zip"};
    // novel_303 is already a directory from Install; opening it as a file fails and leaves it as
    // it was.
    for (const auto& name : kept) Touch(fs::path(Books()) / name);
    LocalStorage::SetString("meta_novel_1011_chapter_0", MD5);
    LocalStorage::SetString(LocalStorageKeys::GetChapterIndexKey(101), "2");  // reading progress stays
    ClearCacheView* view = Open();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->novelList->size(), 3u);  // novel_1011 is a story of its own, not installed here
    NovelPtr a = Find(view, 101), b = Find(view, 201);
    engine::EventBus::Inst().Send(SelectNovelEvent{true, a});
    engine::EventBus::Inst().Send(SelectNovelEvent{true, b});
    // Taken before the deletion, so that the count reported afterwards can be compared with the
    // sizes the screen had shown.
    const int64_t bytes = a->localNovelDir.size + b->localNovelDir.size;
    Confirm(view);
    ASSERT_TRUE(PumpUntil([&] { return bridge.Count("clear_cache_success") == 1; }));
    env.RunFrames(2);
    EXPECT_EQ(bridge.Last("clear_cache_success")->at("count").get<int64_t>(), bytes);
    std::vector<std::string> left = kept;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Names(Books()), left);
    // The image cache goes as a whole, although it belongs to no single story.
    EXPECT_FALSE(fs::exists(CommonLoadUtil::GetTexturecacheDir()));
    for (int id : {101, 201}) EXPECT_TRUE(ClearCacheView::InstallKeysOf(id).empty()) << id;
    EXPECT_EQ(ClearCacheView::InstallKeysOf(303).size(), 2u);
    // "meta_novel_1011" starts with the text "meta_novel_101", so matching keys by that prefix
    // alone would lose this record.
    EXPECT_EQ(LocalStorage::GetString("meta_novel_1011_chapter_0"), MD5);
    EXPECT_EQ(LocalStorage::GetString(LocalStorageKeys::GetChapterIndexKey(101)), "2");
    EXPECT_EQ(view->novelList->size(), 1u);
    EXPECT_EQ(view->list->NumItems(), 1);
    EXPECT_EQ(view->totalSizeTxt->Text(), "(0B)");
    EXPECT_FALSE(ClearCacheView::Deleting());
}

TEST_F(ClearCacheTest, HostileTreesAndHeldStories) {
    // A link out of the data directory is removed as a link; what it points at stays.
    Install(101);
    Touch(fs::path(outside.Path()) / "precious" / "keep.txt");
    // The link carries a package name of story 101, so the deletion picks it. Following it would
    // wipe keep.txt.
    fs::create_directory_symlink(fs::path(outside.Path()) / "precious",
                                 fs::path(Books()) / ("novel_101_" + MD5));
    // The image cache given as a link out: only the link goes.
    fs::create_directory_symlink(outside.Path(), fs::path(PathUtil::DataPath()) / "texturecache");
    // A story being downloaded and one being read keep everything.
    Install(102);
    Install(103);
    NovelUtils::preloadingNovelIdList.push_back(102);
    NovelMgr::Inst().curNovel = hometest::MakeNovel(103);
    ClearCacheView* view = Open();
    ASSERT_TRUE(view);
    // Held stories can be selected like the others, which is why three count as selected. They are
    // spared only when the deletion runs.
    view->OnSelectCmpClick();
    ASSERT_EQ(view->selectFileCnt, 3);
    // Only 101 is neither being downloaded nor read, so the reported count must equal its size
    // alone, not the sum of the three selected.
    const int64_t bytes = Find(view, 101)->localNovelDir.size;
    Confirm(view);
    // The screen closes while the worker runs: the records still go when it ends.
    UIMgr::Inst().CloseView("ClearCacheView");
    // Still true with the screen gone, so the running state is not tied to the view that started
    // it.
    EXPECT_TRUE(ClearCacheView::Deleting());
    ASSERT_TRUE(PumpUntil([&] { return bridge.Count("clear_cache_success") == 1; }));
    EXPECT_EQ(bridge.Last("clear_cache_success")->at("count").get<int64_t>(), bytes) << "only bytes deleted";
    EXPECT_TRUE(fs::exists(fs::path(outside.Path()) / "precious" / "keep.txt"));
    // symlink_status examines the link itself, so a link left behind would be noticed even if its
    // target had disappeared.
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(Books()) / ("novel_101_" + MD5))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(PathUtil::DataPath()) / "texturecache")));
    EXPECT_TRUE(fs::exists(outside.Path()));
    EXPECT_TRUE(ClearCacheView::InstallKeysOf(101).empty());
    for (int id : {102, 103}) {
        EXPECT_EQ(ClearCacheView::InstallKeysOf(id).size(), 5u) << id;
        EXPECT_TRUE(fs::exists(fs::path(Books()) / ("novel_" + std::to_string(id)))) << id;
    }
    // NovelMgr is shared between tests, so the story set as being read is taken out again.
    NovelMgr::Inst().curNovel = nullptr;
    // Reopened: the kept stories are still listed.
    view = Open();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->novelList->size(), 2u);
}

TEST_F(ClearCacheTest, BooksGivenAsALinkOutIsLeftAlone) {
    Touch(fs::path(outside.Path()) / "novel_101" / "x");
    const fs::path books = fs::path(PathUtil::DataPath()) / "books";
    // The path has to be free before a link can be created under the same name.
    fs::remove_all(books);
    fs::create_directory_symlink(outside.Path(), books);
    // Run is called directly, without screen or worker, to test the choice of files alone. Here
    // books itself is the link, so even the selected story 101 must not be reached through it.
    CacheDeletion work{PathUtil::DataPath(), books.string(), CommonLoadUtil::GetTexturecacheDir(), {101}};
    EXPECT_TRUE(work.Run().empty());
    EXPECT_TRUE(fs::exists(fs::path(outside.Path()) / "novel_101" / "x"));
    // Removes the link and not the directory behind it.
    fs::remove(books);
}

TEST(CacheDeletionNames, OnlyTheStorysOwnEntries) {
    // Each row pairs an entry name with a story id and says whether the entry is that story's own.
    struct Case {
        const char* name;
        int id;
        bool belongs;
    } cases[] = {
        {"novel_7", 7, true},
        {"novel_7_chapter_config.zip", 7, true},
        {"novel_7_chapter_12.zip.temp", 7, true},
        {"novel_77", 7, false},
        {"novel_7_chapter_.zip", 7, false},
        {"novel_7_chapter_1.zipx", 7, false},
        {"novel_7_chapter_-1.zip", 7, false},
        {"novel_7_0123", 7, false},
        {"novel_-7", -7, false},
        {"texturecache", 7, false},
    };
    // For id 7, "novel_77" fails because a further digit follows the id, "_chapter_.zip" has no
    // number, "-1" is not made of digits only, and "0123" is too short for a package suffix.
    // "novel_-7" is refused even for the id -7 that it spells.
    for (const Case& c : cases) EXPECT_EQ(CacheDeletion::BelongsTo(c.name, c.id), c.belongs) << c.name;
    // The accepted counterpart of "novel_7_0123": a full 32 digit suffix, here with the .zip
    // ending.
    EXPECT_TRUE(CacheDeletion::BelongsTo("novel_7_" + MD5 + ".zip", 7));
}

}  // namespace

namespace {

TEST_F(ClearCacheTest, ADeletionEndingAfterTheWaitTimedOutStillRemovesItsRecords) {
    Install(101);
    ClearCacheView* view = Open();
    ASSERT_TRUE(view);
    view->OnSelectCmpClick();
    // Every worker busy: the deletion waits behind them, past the loading wait's 60 s.
    std::promise<void> go;
    // A shared future can be copied into each blocking job, so a single set_value lets them all
    // go.
    std::shared_future<void> gate = go.get_future().share();
    // One blocking job per pool thread, queued before Confirm, so the deletion finds no free
    // worker and has to wait its turn.
    for (int i = 0; i < engine::Worker::POOL_SIZE; ++i)
        engine::Worker::Run<int>([gate] { return gate.wait(), 0; }, nullptr);
    Confirm(view);
    EXPECT_NE(UIMgr::Inst().GetView("LoadingWaitView"), nullptr);
    // One second past the 60 s limit. This runs the test's frame time, so the loading wait can
    // expire while the workers stay blocked.
    env.RunSeconds(61);
    EXPECT_EQ(UIMgr::Inst().GetView("LoadingWaitView"), nullptr) << "the wait closed itself";
    EXPECT_EQ(bridge.Count("clear_cache_success"), 0);
    // The records go only after the files, so while the deletion still waits in the queue all five
    // keys (config and chapters 0..3) must be there.
    EXPECT_EQ(ClearCacheView::InstallKeysOf(101).size(), 5u);
    // A second confirm meanwhile starts no second deletion.
    view->DeleteSelected();
    go.set_value();
    ASSERT_TRUE(PumpUntil([&] { return bridge.Count("clear_cache_success") >= 1; }));
    // The wait above accepts one event or more. These frames give a second deletion the chance to
    // report before the count is checked to be exactly 1.
    env.RunFrames(5);
    EXPECT_EQ(bridge.Count("clear_cache_success"), 1);
    EXPECT_TRUE(ClearCacheView::InstallKeysOf(101).empty());
    EXPECT_TRUE(Names(Books()).empty());
    EXPECT_EQ(view->list->NumItems(), 0);
}

}  // namespace
