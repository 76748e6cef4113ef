#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/MainQueue.h"
#include "gui/GLoader.h"
#include "gui/NTexture.h"
#include "gui/Pictures.h"
#include "storage/ImageCacheTestSupport.h"
#include "storage/NovelResCacheMgr.h"
#include "storage/NovelRoleIconResCacheMgr.h"

namespace {

using imagecachetest::ImageCacheTest;
using Texture = ResCacheMgrBase::Texture;

TEST(NovelResCacheKeysTest, KeysOfBackgroundsRolesAndIcons) {
    struct Case {
        const char* path;
        const char* bg;
        const char* role;
    };
    const std::vector<Case> cases = {
        {"/s/images/bg/harbour", "localimage:/s/images/bg/harbour.jpg",
         "localimage:/s/images/bg/harbour.png"},
        {"/s/images/bg/harbour.jpg", "localimage:/s/images/bg/harbour.jpg",
         "localimage:/s/images/bg/harbour.jpg.png"},
        {"/s/images/bg/a.jpg.old", "localimage:/s/images/bg/a.jpg.old",
         "localimage:/s/images/bg/a.jpg.old.png"},
        {"/s/images/bg/harbour.png", "localimage:/s/images/bg/harbour.png.jpg",
         "localimage:/s/images/bg/harbour.png.png"},
        {"/s/role.jpgx/wren", "localimage:/s/role.jpgx/wren", "localimage:/s/role.jpgx/wren.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NovelResCacheMgr::BgResKey(c.path), c.bg);
        EXPECT_EQ(NovelResCacheMgr::RoleResKey(c.path), c.role);
        EXPECT_EQ(NovelRoleIconResCacheMgr::RoleIconResKey(c.path), c.role);
    }
}

TEST_F(ImageCacheTest, ASecondBackgroundEvictsAndReleasesTheFirst) {
    auto& mgr = NovelResCacheMgr::Ins();
    const std::string harbour = Picture("book/images/bg/harbour", ".jpg");
    const std::string market = Picture("book/images/bg/market", ".jpg");
    Texture first = mgr.LoadNovelBgRes(harbour);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mgr.LoadNovelBgRes(harbour), first) << "a cached background is not loaded again";
    EXPECT_FALSE(env.Log().Contains("release res: "));

    ASSERT_NE(mgr.LoadNovelBgRes(market), nullptr);
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Info, "release res: localimage:" + harbour + ".jpg"));
    EXPECT_FALSE(LoaderOf(mgr).HoldsImage("localimage:" + harbour + ".jpg"));
    EXPECT_TRUE(LoaderOf(mgr).HoldsImage("localimage:" + market + ".jpg"));
    EXPECT_EQ(mgr.BgResCache().Keys(), std::vector<std::string>{"localimage:" + market + ".jpg"});
}

TEST_F(ImageCacheTest, TheSeventeenthRoleImageEvictsTheLeastRecentlyUsed) {
    struct Case {
        const char* name;
        std::vector<int> touched;  // role images loaded again, in order, before the 17th
        int victim;
    };
    const std::vector<Case> cases = {{"no reuse", {}, 0},
                                     {"the oldest reused", {0}, 1},
                                     {"the two oldest reused", {1, 0}, 2},
                                     {"a middle one reused", {7}, 0}};
    std::vector<std::string> roles;
    for (int i = 0; i < 17; ++i) roles.push_back(Picture("book/roles/r" + std::to_string(i), ".png", 8, 16));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& mgr = NovelResCacheMgr::Ins();
        mgr.ReleaseAllRes();
        env.Log().Clear();
        for (int i = 0; i < 16; ++i) ASSERT_NE(mgr.LoadNovelRoleRes(roles[i]), nullptr);
        for (int i : c.touched) mgr.LoadNovelRoleRes(roles[i]);
        EXPECT_FALSE(env.Log().Contains("release res: "));
        ASSERT_NE(mgr.LoadNovelRoleRes(roles[16]), nullptr);

        const std::string victim = "localimage:" + roles[c.victim] + ".png";
        EXPECT_TRUE(env.Log().Contains("release res: " + victim));
        EXPECT_FALSE(LoaderOf(mgr).HoldsImage(victim));
        EXPECT_EQ(mgr.RoleResCache().Count(), 16u);
        EXPECT_EQ(mgr.RoleResCache().Keys().front(), "localimage:" + roles[16] + ".png");
        EXPECT_EQ(LoaderOf(mgr).ImageCount(), 16u);
    }
}

TEST_F(ImageCacheTest, AFailedAsyncLoadFailsAtOnceUntilTheListForgetsIt) {
    auto& mgr = NovelResCacheMgr::Ins();
    const std::string path = env.Dir().File("book/images/bg/late");
    int successes = 0, errors = 0;
    auto ok = [&successes](Texture texture) { successes += texture ? 1 : 100; };
    auto fail = [&errors] { ++errors; };

    mgr.LoadNovelBgResAsync(path, ok, fail);
    EXPECT_EQ(errors, 0) << "the first failure comes from the loader, later";
    env.RunFrames(1);
    EXPECT_EQ(errors, 1);

    Picture("book/images/bg/late", ".jpg");
    mgr.LoadNovelBgResAsync(path, ok, fail);
    EXPECT_EQ(errors, 2) << "the marked address fails before returning";
    EXPECT_EQ(LoaderOf(mgr).QueuedCount(), 0u);
    EXPECT_EQ(engine::MainQueue::Pending(), 0u) << "nothing was loaded";
    mgr.LoadNovelBgResAsync(path, ok);  // no error callback: nothing to call

    EXPECT_NE(mgr.LoadNovelBgRes(path), nullptr) << "a synchronous load tries the file";
    mgr.LoadNovelBgResAsync(path, ok, fail);
    EXPECT_EQ(errors, 3) << "and leaves the mark in place";

    mgr.ClearCache();
    mgr.LoadNovelBgResAsync(path, ok, fail);
    env.RunFrames(1);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(errors, 3);
}

TEST_F(ImageCacheTest, AFailedSyncLoadIsTriedAgain) {
    auto& mgr = NovelResCacheMgr::Ins();
    const std::string path = env.Dir().File("book/roles/wren");
    EXPECT_EQ(mgr.LoadNovelRoleRes(path), nullptr);
    Picture("book/roles/wren", ".png");
    EXPECT_NE(mgr.LoadNovelRoleRes(path), nullptr);
    bool answered = false;
    mgr.LoadNovelRoleResAsync(path, [&answered](Texture texture) { answered = texture != nullptr; });
    env.RunFrames(1);
    EXPECT_TRUE(answered);
}

TEST_F(ImageCacheTest, AsyncLoadsAnswerLaterThenFromTheCacheAtOnce) {
    auto& mgr = NovelResCacheMgr::Ins();
    const std::string path = Picture("book/roles/orrin", ".png");
    std::vector<Texture> answers;
    auto record = [&answers](Texture texture) { answers.push_back(texture); };
    // Two requests of one absent address both go to the loader and both answer.
    mgr.LoadNovelRoleResAsync(path, record);
    mgr.LoadNovelRoleResAsync(path, record);
    EXPECT_TRUE(answers.empty());
    env.RunFrames(1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_NE(answers[0], nullptr);
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_EQ(mgr.RoleResCache().Count(), 1u);

    mgr.LoadNovelRoleResAsync(path, record);
    ASSERT_EQ(answers.size(), 3u) << "a cached picture answers before returning";
    EXPECT_EQ(answers[2], answers[0]);
}

TEST_F(ImageCacheTest, RoleImagesAreClampedBackgroundsAreNot) {
    auto& mgr = NovelResCacheMgr::Ins();
    const std::string bg = Picture("book/images/bg/harbour", ".jpg");
    const std::string role = Picture("book/roles/wren", ".png");
    const std::string other = Picture("book/roles/orrin", ".png");
    EXPECT_EQ(mgr.LoadNovelBgRes(bg)->WrapMode(), gui::TextureWrapMode::Repeat);
    EXPECT_EQ(mgr.LoadNovelRoleRes(role)->WrapMode(), gui::TextureWrapMode::Clamp);
    Texture async;
    mgr.LoadNovelRoleResAsync(other, [&async](Texture texture) { async = texture; });
    env.RunFrames(1);
    ASSERT_NE(async, nullptr);
    EXPECT_EQ(async->WrapMode(), gui::TextureWrapMode::Clamp);
}

TEST_F(ImageCacheTest, PicturesAreCompressedOnlyOnSmallDevicesAndOnce) {
    struct Case {
        int64_t totalRam;
        bool compressed;
    };
    const std::vector<Case> cases = {{2'147'483'648, true},
                                     {1'073'741'824, true},
                                     {2'147'483'649, false},
                                     {-1, false},
                                     {8'589'934'592, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.totalRam);
        auto& mgr = NovelResCacheMgr::Ins();
        auto& icons = NovelRoleIconResCacheMgr::Ins();
        // Fresh pictures for each case.
        mgr.ReleaseAllRes();
        icons.ReleaseAllRes();
        env.Log().Clear();
        totalRam = c.totalRam;
        const std::string bg = Picture("book/images/bg/harbour", ".jpg");
        const std::string role = Picture("book/roles/wren", ".png");
        const std::string icon = Picture("book/icons/wren", ".png");

        std::vector<Texture> handedOut = {mgr.LoadNovelBgRes(bg), mgr.LoadNovelRoleRes(role),
                                          icons.LoadNovelRoleRes(icon)};
        // Handed out again from the caches, asynchronously: each passes the test once more.
        mgr.LoadNovelBgResAsync(bg, [&handedOut](Texture t) { handedOut.push_back(t); });
        mgr.LoadNovelRoleResAsync(role, [&handedOut](Texture t) { handedOut.push_back(t); });
        icons.LoadNovelRoleResAsync(icon, [&handedOut](Texture t) { handedOut.push_back(t); });
        ASSERT_EQ(handedOut.size(), 6u);
        for (const Texture& texture : handedOut) {
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->Compressed(), c.compressed);
        }
        size_t logged = 0;
        for (const auto& line : env.Log().Lines()) logged += line.text == ResCacheMgrBase::COMPRESS_LOG;
        EXPECT_EQ(logged, c.compressed ? 3u : 0u) << "three pictures, each compressed once";
    }
}

TEST_F(ImageCacheTest, WithoutAMemoryQueryNothingIsCompressed) {
    ResCacheMgrBase::SetTotalRamQuery(nullptr);
    Texture texture = NovelResCacheMgr::Ins().LoadNovelBgRes(Picture("book/images/bg/harbour", ".jpg"));
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->Compressed());
}

TEST_F(ImageCacheTest, ReleaseAllResForgetsAndReleasesEverything) {
    auto& mgr = NovelResCacheMgr::Ins();
    const std::string bg = Picture("book/images/bg/harbour", ".jpg");
    const std::string role = Picture("book/roles/wren", ".png");
    std::weak_ptr<gui::NTexture> oldBg = mgr.LoadNovelBgRes(bg);
    mgr.LoadNovelRoleRes(role);
    ASSERT_EQ(LoaderOf(mgr).ImageCount(), 2u);

    mgr.ReleaseAllRes();
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Info, "release all res: NovelResCacheMgr"));
    EXPECT_EQ(LoaderOf(mgr).ImageCount(), 0u);
    EXPECT_EQ(mgr.BgResCache().Count(), 0u);
    EXPECT_EQ(mgr.RoleResCache().Count(), 0u);
    EXPECT_TRUE(oldBg.expired()) << "nobody else held it";
    EXPECT_EQ(mgr.BgResCache().Capacity(), 1);
    EXPECT_EQ(mgr.RoleResCache().Capacity(), 16);
    EXPECT_NE(mgr.LoadNovelBgRes(bg), nullptr) << "loads again afterwards";

    NovelRoleIconResCacheMgr::Ins().ReleaseAllRes();
    EXPECT_TRUE(env.Log().Contains("release all res: NovelRoleIconResCacheMgr"));
}

// The renderer's decoded pictures are what a closed story leaves behind in a window.
TEST_F(ImageCacheTest, ReleaseAllResReachesTheRenderersPictures) {
    struct CountingStore : gui::PictureStore {
        int releases = 0;
        void Preload(const std::string&) override {}
        void ReleaseUnused() override { ++releases; }
    } store;
    gui::Pictures::Install(&store);
    NovelResCacheMgr::Ins().ReleaseAllRes();
    NovelRoleIconResCacheMgr::Ins().ReleaseAllRes();
    gui::Pictures::Install(nullptr);
    EXPECT_EQ(store.releases, 2);
}

TEST_F(ImageCacheTest, ClearCacheForgetsWithoutReleasing) {
    auto& mgr = NovelResCacheMgr::Ins();
    const std::string bg = Picture("book/images/bg/harbour", ".jpg");
    mgr.LoadNovelBgRes(bg);
    mgr.ClearCache();
    EXPECT_EQ(mgr.BgResCache().Count(), 0u);
    EXPECT_EQ(LoaderOf(mgr).ImageCount(), 1u);
    EXPECT_FALSE(env.Log().Contains("release"));
}

// The background controller shows each new background from the success callback.
struct Stage {
    std::shared_ptr<gui::GLoader> bg = std::make_shared<gui::GLoader>();
    // What the widget showed when the new picture arrived.
    const gui::NTexture* shownAtAnswer = nullptr;
    int shownWidthAtAnswer = 0;
    bool answered = false, failed = false;

    void Show(const std::string& path) {
        answered = failed = false;
        NovelResCacheMgr::Ins().LoadNovelBgResAsync(
            path,
            [this](Texture texture) {
                shownAtAnswer = bg->Texture().get();
                shownWidthAtAnswer = shownAtAnswer ? shownAtAnswer->Width() : 0;
                answered = true;
                bg->SetTexture(texture);
            },
            [this] { failed = true; });
    }
};

TEST_F(ImageCacheTest, TheBackgroundOnScreenOutlivesItsEvictionUntilTheNextShows) {
    const std::string harbour = Picture("book/images/bg/harbour", ".jpg", 750, 1334);
    const std::string market = Picture("book/images/bg/market", ".jpg", 750, 1334);
    Stage stage;
    stage.Show(harbour);
    env.RunFrames(1);
    ASSERT_TRUE(stage.answered);
    std::weak_ptr<gui::NTexture> first = stage.bg->Texture();
    const gui::NTexture* firstRaw = first.lock().get();

    stage.Show(market);
    env.RunFrames(1);
    ASSERT_TRUE(stage.answered);
    EXPECT_TRUE(env.Log().Contains("release res: localimage:" + harbour + ".jpg"));
    // The first had been evicted and released before the callback, yet was still on screen, whole.
    EXPECT_EQ(stage.shownAtAnswer, firstRaw);
    EXPECT_EQ(stage.shownWidthAtAnswer, 750);
    EXPECT_TRUE(first.expired()) << "freed once the second shows";
    EXPECT_EQ(stage.bg->Texture()->Path(), market + ".jpg");
}

TEST_F(ImageCacheTest, AFailedBackgroundKeepsThePictureOnScreen) {
    const std::string harbour = Picture("book/images/bg/harbour", ".jpg");
    Stage stage;
    stage.Show(harbour);
    env.RunFrames(1);
    std::weak_ptr<gui::NTexture> first = stage.bg->Texture();

    stage.Show(env.Dir().File("book/images/bg/missing"));
    env.RunFrames(1);
    EXPECT_TRUE(stage.failed);
    EXPECT_TRUE(env.Log().Contains("release res: localimage:" + harbour + ".jpg"))
        << "the mark took its place";
    ASSERT_FALSE(first.expired());
    EXPECT_EQ(stage.bg->Texture(), first.lock());
    EXPECT_EQ(stage.bg->Texture()->Width(), 30);
}

TEST_F(ImageCacheTest, WithoutALoaderEveryLoadFailsAndSaysWhy) {
    ResCacheMgrBase::SetLoaderAllocator(nullptr);
    auto& mgr = NovelResCacheMgr::Ins();
    const std::string bg = Picture("book/images/bg/harbour", ".jpg");
    EXPECT_EQ(mgr.LoadNovelBgRes(bg), nullptr);
    bool failed = false;
    mgr.LoadNovelRoleResAsync(
        bg, [](Texture) {}, [&failed] { failed = true; });
    EXPECT_TRUE(failed);
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Error, "no resource loader"));
    mgr.ReleaseAllRes();
}

}  // namespace
