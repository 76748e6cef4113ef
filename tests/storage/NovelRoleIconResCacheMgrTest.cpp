#include <gtest/gtest.h>

#include <string>

#include "gui/NTexture.h"
#include "storage/ImageCacheTestSupport.h"
#include "storage/NovelRoleIconResCacheMgr.h"

namespace {

using imagecachetest::ImageCacheTest;

TEST_F(ImageCacheTest, IconsKeepAThousandClampedAndTheNextEvictsTheOldest) {
    auto& icons = NovelRoleIconResCacheMgr::Ins();
    std::string first;
    for (int i = 0; i <= 1000; ++i) {
        const std::string path = Picture("book/icons/i" + std::to_string(i), ".png", 4, 4);
        if (i == 0) first = path;
        auto texture = icons.LoadNovelRoleRes(path);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->WrapMode(), gui::TextureWrapMode::Clamp);
        if (i == 999) {
            EXPECT_FALSE(env.Log().Contains("release res: "));
        }
    }
    EXPECT_EQ(icons.RoleResCache().Count(), 1000u);
    EXPECT_TRUE(env.Log().Contains("release res: localimage:" + first + ".png"));
    EXPECT_EQ(LoaderOf(icons).ImageCount(), 1000u);

    icons.ClearCache();
    EXPECT_EQ(icons.RoleResCache().Count(), 0u);
    EXPECT_EQ(icons.RoleResCache().Capacity(), 1000);
}

}  // namespace
