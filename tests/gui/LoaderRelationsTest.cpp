/*
 * Checks how a loader turns an address into a picture or a component and fits it into its own
 * size, how picture sizes are read from files, and how relations move or stretch objects when
 * their target changes. The loader is used without a parent: setting its address, fill and
 * alignment is enough to read the result back. The relation tests lay out the objects first, then
 * add relations, then change the target, so an expected value is the starting one adjusted by the
 * target's change.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "GuiTestSupport.h"
#include "engine/Settings.h"
#include "gui/GGraph.h"
#include "gui/GLoader.h"
#include "gui/NTexture.h"
#include "gui/Relations.h"

using namespace gui;

namespace {

class LoaderTest : public guitest::GuiTest {
protected:
    std::shared_ptr<GLoader> loader = std::make_shared<GLoader>();
};

TEST_F(LoaderTest, AddressesResolveToPictures) {
    const std::string star = UIPackage::GetByName("Base")->Dir() + "/star.png";
    std::filesystem::create_directories(env.DataDir() + "/covers");
    // The copy keeps the picture's size, so one width, 64, checks every address that loads.
    std::filesystem::copy_file(star, env.DataDir() + "/covers/c1.png");
    struct Case {
        std::string url;
        bool loads;
    };
    const Case cases[] = {
        {"ui://Base/star", true},
        {"localimage:covers/c1.png", true},  // relative to the data directory
        {"localimage:" + env.DataDir() + "/covers/c1.png", true},
        {"localimage:covers/missing.png", false},
        {star, true},  // a plain file path
        {"ui://Base/nothing", false},
        {"resources://nothing/here", false},
    };
    for (const Case& c : cases) {
        // Clearing the address first keeps a picture from the case before from passing for this
        // one's result.
        loader->SetUrl("");
        loader->SetUrl(c.url);
        EXPECT_EQ(loader->Texture() != nullptr, c.loads) << c.url;
        if (c.loads) {
            EXPECT_EQ(loader->Texture()->Width(), 64) << c.url;
        }
    }
}

TEST_F(LoaderTest, FillModesPlaceTheContent) {
    loader->SetSize(200, 100);
    loader->SetUrl("ui://Base/star");  // 64 x 64
    struct Case {
        FillType fill;
        AlignType align;
        Rect expected;
    };
    // Scale takes the smaller ratio, 100 / 64, giving 100 x 100, centred at x (200 - 100) / 2 =
    // 50. ScaleNoBorder takes the larger, 200 / 64, giving 200 x 200, which overflows the height.
    // ScaleMatchHeight aligned right starts at 200 - 100 = 100.
    const Case cases[] = {
        {FillType::None, AlignType::Left, {0, 0, 64, 64}},
        {FillType::Scale, AlignType::Center, {50, 0, 100, 100}},
        {FillType::ScaleMatchWidth, AlignType::Left, {0, 0, 200, 200}},
        {FillType::ScaleMatchHeight, AlignType::Right, {100, 0, 100, 100}},
        {FillType::ScaleFree, AlignType::Left, {0, 0, 200, 100}},
        {FillType::ScaleNoBorder, AlignType::Center, {0, 0, 200, 200}},
    };
    for (const Case& c : cases) {
        loader->SetFill(c.fill);
        loader->SetAlign(c.align);
        EXPECT_EQ(loader->ContentRect(), c.expected) << static_cast<int>(c.fill);
    }
    // Fitting would enlarge the picture from 64 to 100, which shrink-only forbids, so it keeps its
    // own size.
    loader->SetFill(FillType::Scale);
    loader->SetShrinkOnly(true);
    loader->SetAlign(AlignType::Left);
    EXPECT_EQ(loader->ContentRect(), (Rect{0, 0, 64, 64}));
    // Now the loader takes the content's size, in place of its 200 x 100.
    loader->SetAutoSize(true);
    EXPECT_EQ(loader->Size(), (Vec2{64, 64}));
}

TEST_F(LoaderTest, ComponentItemsAndTexturesFromElsewhere) {
    loader->SetUrl("ui://Base/CloseButton");
    ASSERT_NE(loader->Component(), nullptr);
    EXPECT_EQ(loader->Texture(), nullptr);
    auto tex = NTexture::FromFile(UIPackage::GetByName("Base")->Dir() + "/panel_bg.png");
    // A texture given directly replaces whatever the address had loaded, so both the component and
    // the address must be gone.
    loader->SetTexture(tex);
    EXPECT_EQ(loader->Component(), nullptr);
    EXPECT_EQ(loader->Url(), "");
    EXPECT_EQ(loader->Texture(), tex);
}

TEST(PictureSize, ReadsPngAndJpegHeadersAndRefusesOthers) {
    // There is no gui fixture here, so the test makes its own environment for a data directory to
    // write in.
    qmtest::TestEnv env;
    const std::string dir = env.DataDir();
    // A minimal JPEG header: SOI, an APP0 segment, then SOF0 with 17 x 9.
    const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00,
                                  0x0B, 0x08, 0x00, 0x09, 0x00, 0x11, 0x01, 0x01, 0x11, 0x00};
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // it is read.
    std::ofstream(dir + "/a.jpg", std::ios::binary).write(reinterpret_cast<const char*>(jpeg), sizeof jpeg);
    // The name says png but the content does not, so the size reader has to go by the bytes.
    std::ofstream(dir + "/b.png", std::ios::binary) << "not a picture at all";
    int w = 0, h = 0;
    EXPECT_TRUE(NTexture::ReadImageSize(dir + "/a.jpg", w, h));
    EXPECT_EQ(w, 17);
    EXPECT_EQ(h, 9);
    EXPECT_FALSE(NTexture::ReadImageSize(dir + "/b.png", w, h));
    EXPECT_FALSE(NTexture::ReadImageSize(dir + "/none.png", w, h));
    EXPECT_EQ(NTexture::FromFile(dir + "/b.png"), nullptr);
}

class RelationsTest : public guitest::GuiTest {};

TEST_F(RelationsTest, ChildrenFollowTheirParentsResize) {
    auto parent = std::make_shared<GComponent>();
    parent->SetSize(400, 300);
    // Each object gets its place and size before its relations are added, since those carry later
    // changes on from that layout.
    auto make = [&](float x, float y, float w, float h) {
        auto g = std::make_shared<GGraph>();
        g->SetXY(x, y);
        g->SetSize(w, h);
        parent->AddChild(g);
        return g;
    };
    auto stretched = make(10, 10, 380, 50);
    auto rightEdge = make(350, 10, 40, 40);
    auto centred = make(150, 100, 100, 100);
    auto bottom = make(0, 250, 400, 50);
    auto plain = make(5, 5, 5, 5);
    stretched->AddRelation(parent.get(), RelationType::Width);
    rightEdge->AddRelation(parent.get(), RelationType::Right_Right);
    centred->AddRelation(parent.get(), RelationType::Center_Center);
    centred->AddRelation(parent.get(), RelationType::Middle_Middle);
    bottom->AddRelation(parent.get(), RelationType::Bottom_Bottom);
    bottom->AddRelation(parent.get(), RelationType::Width);

    // Both sides grow by 200. Width adds it all (380 to 580), right and bottom edges shift by it
    // all (350 to 550, 250 to 450), and centres shift by half (150 to 250, 100 to 200).
    parent->SetSize(600, 500);
    EXPECT_EQ(stretched->Size(), (Vec2{580, 50}));
    EXPECT_EQ(rightEdge->Position(), (Vec2{550, 10}));
    EXPECT_EQ(centred->Position(), (Vec2{250, 200}));
    EXPECT_EQ(bottom->Position(), (Vec2{0, 450}));
    EXPECT_EQ(bottom->Size(), (Vec2{600, 50}));
    EXPECT_EQ(plain->Position(), (Vec2{5, 5}));
    // Moving the parent does not move children in its own coordinates.
    parent->SetXY(100, 100);
    EXPECT_EQ(rightEdge->Position(), (Vec2{550, 10}));
}

TEST_F(RelationsTest, SiblingTargetsAndDisposal) {
    auto parent = std::make_shared<GComponent>();
    auto a = std::make_shared<GGraph>();
    auto b = std::make_shared<GGraph>();
    a->SetSize(100, 20);
    // Starts 10 to the right of the right edge of "a", which is at 100; the gap is kept, giving
    // 150 + 10 = 160 and then 170 + 10 = 180.
    b->SetXY(110, 0);
    parent->AddChild(a);
    parent->AddChild(b);
    b->AddRelation(a.get(), RelationType::Left_Right);  // b stays right of a
    a->SetWidth(150);
    EXPECT_FLOAT_EQ(b->X(), 160);
    a->SetX(20);
    EXPECT_FLOAT_EQ(b->X(), 180);
    // The relation was given a plain pointer to "a", so disposing "a" must also take the relation
    // out of "b".
    a->Dispose();
    EXPECT_TRUE(b->GetRelations().IsEmpty());
}

TEST_F(RelationsTest, PackageRelationsFollowWhenAComponentIsMadeFullScreen) {
    auto mask = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObjectFromURL("ui://Base/MaskCom"));
    ASSERT_NE(mask, nullptr);
    // No relation is added here: the one that stretches "bg" comes with the component from its
    // package.
    mask->SetSize(1000, 2000);
    EXPECT_EQ(mask->GetChild("bg")->Size(), (Vec2{1000, 2000}));
}

}  // namespace
