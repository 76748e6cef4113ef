#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/GLoader.h"
#include "gui/NTexture.h"
#include "support/TestEnv.h"
#include "support/TestImages.h"
#include "ui/ResLoader.h"

namespace {

class ResLoaderImageTest : public qmtest::EngineTest {
protected:
    // A real picture below the data directory; its absolute "localimage:" address.
    std::string Picture(const std::string& relative, int w = 20, int h = 10) {
        return ResLoader::LOCAL_IMAGE_SCHEME + env.Dir().Write(relative, qmtest::PngBytes(w, h));
    }
    std::shared_ptr<ResLoader> loader = ResLoader::Allocate();
};

TEST_F(ResLoaderImageTest, SyncLoadsGivePicturesOrNull) {
    struct Case {
        const char* name;
        std::string address;
        bool loads;
    };
    env.Dir().Write("covers/junk.png", "not a picture");
    const std::vector<Case> cases = {
        {"absolute path", Picture("covers/a.png"), true},
        {"path below the data directory", ResLoader::LOCAL_IMAGE_SCHEME + std::string("covers/a.png"), true},
        {"missing file", ResLoader::LOCAL_IMAGE_SCHEME + env.Dir().File("covers/none.png"), false},
        {"file that is no picture", ResLoader::LOCAL_IMAGE_SCHEME + env.Dir().File("covers/junk.png"), false},
        {"packaged data address", "resources://Prefabs/HomeView", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<gui::NTexture> texture = loader->LoadImage(c.address);
        EXPECT_EQ(texture != nullptr, c.loads);
        EXPECT_EQ(loader->HoldsImage(c.address), c.loads);
        if (texture) {
            EXPECT_EQ(texture->Width(), 20);
            EXPECT_EQ(texture->Height(), 10);
            EXPECT_EQ(loader->LoadImage(c.address), texture) << "a held picture is handed out again";
        }
    }
}

TEST_F(ResLoaderImageTest, QueuedLoadsAnswerOnALaterFrameInQueueOrder) {
    const std::string a = Picture("a.png"), b = ResLoader::LOCAL_IMAGE_SCHEME + env.Dir().File("missing.png"),
                      c = Picture("c.png", 7, 9);
    std::vector<std::string> answers;
    auto record = [&answers](const std::string& name) {
        return [&answers, name](bool ok, std::shared_ptr<gui::NTexture> texture) {
            answers.push_back(name + (ok && texture ? ":ok" : ":failed"));
        };
    };
    loader->AddImageToQueue(a, record("a"));
    loader->AddImageToQueue(b, record("b"));
    env.RunFrames(2);
    EXPECT_TRUE(answers.empty()) << "nothing loads before StartLoad";
    loader->StartLoad();
    loader->AddImageToQueue(c, record("c"));
    loader->StartLoad();
    EXPECT_TRUE(answers.empty()) << "never answered inside the call";
    env.RunFrames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"a:ok", "b:failed", "c:ok"}));
    EXPECT_TRUE(loader->HoldsImage(c));
}

TEST_F(ResLoaderImageTest, AHandleGoneBeforeItsAnswerCallsNothing) {
    bool called = false;
    loader->AddImageToQueue(Picture("a.png"),
                            [&called](bool, std::shared_ptr<gui::NTexture>) { called = true; });
    loader->StartLoad();
    loader.reset();
    env.RunFrames(2);
    EXPECT_FALSE(called);
}

TEST_F(ResLoaderImageTest, ReleasingDropsOnlyTheHandlesHoldOnAShownPicture) {
    const std::string a = Picture("a.png"), b = Picture("b.png");
    auto widget = std::make_shared<gui::GLoader>();
    widget->SetTexture(loader->LoadImage(a));
    std::weak_ptr<gui::NTexture> shownA = widget->Texture();
    std::weak_ptr<gui::NTexture> heldB = loader->LoadImage(b);

    loader->ReleaseRes(a);
    EXPECT_FALSE(loader->HoldsImage(a));
    EXPECT_TRUE(loader->HoldsImage(b));
    EXPECT_FALSE(shownA.expired()) << "the widget still shows it";
    EXPECT_EQ(widget->Texture()->Width(), 20);

    loader->Recycle();
    EXPECT_EQ(loader->ImageCount(), 0u);
    EXPECT_TRUE(heldB.expired()) << "nobody else held it";
    widget->SetTexture(nullptr);
    EXPECT_TRUE(shownA.expired());
    EXPECT_NE(loader->LoadImage(a), nullptr) << "the handle stays usable";
}

}  // namespace
