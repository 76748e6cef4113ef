/*
 * Covers two duties of Main: importing the data of an earlier Cocos installation and connecting
 * the image caches when the component is created. The import tests feed JSON text in and compare
 * the raw preferences with the upload data. The wiring test calls the creation hook by itself and
 * loads one image through the cache.
 */
#include <gtest/gtest.h>

#include "app/Main.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "gui/NTexture.h"
#include "platform/SDKInterface.h"
#include "platform/SDKMgr.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/NovelResCacheMgr.h"
#include "support/TestEnv.h"
#include "support/TestImages.h"

namespace {

class MainImportTest : public qmtest::EngineTest {
protected:
    void SetUp() override { LocalStorage::ClearUploadData(); }
    // Reads the preferences directly, past LocalStorage, to see the exact text that was written.
    static std::string Stored(const std::string& key) { return engine::Preferences::Inst().GetString(key); }
};

TEST_F(MainImportTest, ImportWritesPreferencesDirectlyAndAlwaysMarksItselfDone) {
    struct Case {
        const char* json;
        std::vector<std::pair<std::string, std::string>> written;
        bool failed;
    } cases[] = {
        {R"({"currentDiamondsCount":"45","music":0,"novel_3_like":true,"list":[1,2]})",
         {{"currentDiamondsCount", "45"}, {"music", "0"}, {"novel_3_like", "true"}, {"list", "[1,2]"}},
         false},
        {"{}", {}, false},
        {"not json", {}, true},
        {R"(["a","b"])", {}, true},
    };
    for (const auto& c : cases) {
        // Each case starts empty because the number of keys is compared exactly.
        engine::Preferences::Inst().DeleteAll();
        LocalStorage::ClearUploadData();
        env.Log().Clear();
        Main::ImportCocosData(c.json);
        for (const auto& [key, text] : c.written) EXPECT_EQ(Stored(key), text) << c.json << " " << key;
        // The extra key is the completion flag. Text that can't be imported still leaves that one
        // key, so the import counts as done even after a failure.
        EXPECT_EQ(engine::Preferences::Inst().Keys().size(), c.written.size() + 1) << c.json;
        EXPECT_TRUE(LocalStorage::GetBool(LocalStorageKeys::DATA_MIGRATION_COMPLETED, false)) << c.json;
        // Only the flag goes through the store; the imported keys are never uploaded.
        EXPECT_EQ(LocalStorage::GetUploadData().size(), 1u) << c.json;
        EXPECT_EQ(env.Log().Contains("[数据迁移] 数据迁移失败"), c.failed) << c.json;
    }
}

TEST_F(MainImportTest, DesktopSkipsTheImportAndLeavesTheFlagUnset) {
    Main::MigrateCocosDataIfNeeded();
    EXPECT_TRUE(env.Log().Contains("[数据迁移] 无须进行数据迁移（非Native平台）"));
    EXPECT_FALSE(engine::Preferences::Inst().HasKey(LocalStorageKeys::DATA_MIGRATION_COMPLETED));
}

class TwoGigabyteBridge : public SDKInterface {
public:
    // Exactly 2 x 1024 x 1024 x 1024 bytes.
    int64_t GetDeviceTotalRam() override { return 2'147'483'648; }
};

class MainWiringTest : public qmtest::EngineTest {
protected:
    void TearDown() override {
        // Both hooks are static and would otherwise carry over into later tests.
        ResCacheMgrBase::SetLoaderAllocator(nullptr);
        ResCacheMgrBase::SetTotalRamQuery(nullptr);
    }
};

TEST_F(MainWiringTest, CreationPlugsTheLoaderAndTheBridgeIntoTheImageCaches) {
    SDKMgr::Inst().UseInterface(std::make_unique<TwoGigabyteBridge>());
    engine::Scene::Create("Main")->AddComponent<Main>()->Awake();  // the creation hook alone, no start-up

    env.Dir().Write("book/images/bg/harbour.jpg", qmtest::PngBytes(8, 8));
    // The path is given without its extension, so the cache has to find the .jpg file by itself.
    auto texture = NovelResCacheMgr::Ins().LoadNovelBgRes(env.Dir().File("book/images/bg/harbour"));
    ASSERT_NE(texture, nullptr) << "the cache got a real loader";
    EXPECT_TRUE(texture->Compressed()) << "and the bridge's memory answer";
}

}  // namespace
