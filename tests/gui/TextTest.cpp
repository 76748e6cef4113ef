/*
 * Checks text from markup to screen: parsing into styled spans, laying them out in lines and runs,
 * revealing glyphs one at a time, tapping links and choosing the default font file. Typing tests
 * step the frames and read how many glyphs the field shows. Layout tests depend on the installed
 * text measurer, which is shared state, so one suite repeats the same check with three different
 * measurers and puts the shared one back afterwards. Markup, glyph counting and the font file
 * choice are tested through static calls, without the GUI fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "GuiTestSupport.h"
#include "engine/Settings.h"
#include "gui/FontManager.h"
#include "gui/GRichTextField.h"
#include "gui/GRoot.h"
#include "gui/GTextField.h"
#include "gui/TestDriver.h"
#include "gui/TextLayout.h"
#include "gui/TextMeasurer.h"
#include "gui/Timers.h"
#include "gui/TypingEffect.h"
#include "gui/render/SdlDisplay.h"

using namespace gui;

namespace {

class TextTest : public guitest::GuiTest {
protected:
    std::shared_ptr<GTextField> field = std::make_shared<GTextField>();
};

// VisibleGlyphs is a count while typing and -1 once nothing is held back. The seventh frame
// reaches the last glyph and so reports -1 rather than 8, and the eighth shows that nothing
// follows.
TEST_F(TextTest, TypingEffectShowsOneGlyphPerFrameWithASubFrameTimer) {
    field->SetText("Hi there");  // 8 glyphs, one blank
    TypingEffect typing(field.get());
    typing.Start();
    EXPECT_EQ(field->VisibleGlyphs(), 0);
    int done = 0;
    // The interval is far shorter than a frame, yet a frame types one step only, with no catching
    // up.
    typing.PrintAll(0.0001f, [&] { ++done; });
    std::vector<int> shown;
    for (int i = 0; i < 8; ++i) {
        env.RunFrames(1);
        shown.push_back(field->VisibleGlyphs());
    }
    // The blank appears together with the glyph after it, so 7 frames type 8 glyphs.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 4, 5, 6, 7, -1, -1}));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(typing.Running());
    // Finishing has to take the timer away as well, not just stop changing the field.
    EXPECT_EQ(Timers::Inst().Count(), 0u);
}

TEST_F(TextTest, TypingAtAnIntervalAndCancelling) {
    field->SetText("abcdef");
    TypingEffect typing(field.get());
    typing.Start();
    int done = 0;
    typing.PrintAll(0.1f, [&] { ++done; });
    // Three intervals of 0.1 s fit, which gives three glyphs.
    env.RunSeconds(0.3);
    EXPECT_EQ(field->VisibleGlyphs(), 3);
    // Cancelling reveals the whole text at once but does not count as finishing: the callback
    // stays silent even after the time the typing would have taken.
    typing.Cancel();
    EXPECT_EQ(field->VisibleGlyphs(), -1);
    env.RunSeconds(1);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(typing.Print());
}

TEST_F(TextTest, TypingDrivenByTheCallersOwnTimer) {
    auto rich = std::make_shared<GRichTextField>();
    rich->SetText("[b]Go[/b] on");
    TypingEffect typing(rich.get());
    typing.Start();
    // The loop counts the calls that returned true, so the fourth call, which types the last
    // glyph, still returns true and the fifth is the first to return false.
    int steps = 0;
    while (typing.Print()) ++steps;
    EXPECT_EQ(steps, 4);  // G, o, " o", n: markup is not typed
    EXPECT_EQ(rich->VisibleGlyphs(), -1);
}

TEST_F(TextTest, AnEmptyTextCompletesOnTheNextFrameNotInsideTheCall) {
    field->SetText("");
    TypingEffect typing(field.get());
    typing.Start();
    int done = 0;
    typing.PrintAll(0.0001f, [&] { ++done; });
    // The callback must not run before PrintAll has returned, even with nothing to type, so a
    // caller can finish its own setup first.
    EXPECT_EQ(done, 0);
    env.RunFrames(1);
    EXPECT_EQ(done, 1);
}

TEST_F(TextTest, EndingTheEffectWithItsOwnerIsSafe) {
    field->SetText("long text here");
    {
        // The effect goes out of scope while its timer is still pending. Its end has to remove
        // that timer, because the frames run below would otherwise call into a destroyed object.
        TypingEffect typing(field.get());
        typing.Start();
        typing.PrintAll(0.0001f);
    }
    env.RunFrames(5);
    EXPECT_EQ(Timers::Inst().Count(), 0u);
}

// ParseMarkup keeps the open tags as nested styles: an inner value covers the outer one until its
// closing tag restores it. Here the size goes 53, 60, 53 and bold is on for the number alone. Tags
// that follow each other without text between them make no empty spans, which is why five opening
// tags and their closings still give three spans.
TEST(RichTextMarkup, TagsNestAndUnknownOrUnbalancedTagsStayText) {
    TextStyle base;
    base.size = 20;
    base.color = {0, 0, 0, 255};
    const std::string descStr =
        "[size=53][color=#2A1D3D]Chapter 3 will take [size=60][color=#C168F9][b]15[/b][/color][/size] "
        "diamonds to "
        "unlock.[/color][/size]";
    auto spans = GRichTextField::ParseMarkup(descStr, base);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].text, "Chapter 3 will take ");
    EXPECT_EQ(spans[0].style.size, 53);
    EXPECT_EQ(spans[0].style.color, (Color{0x2A, 0x1D, 0x3D, 255}));
    EXPECT_EQ(spans[1].text, "15");
    EXPECT_EQ(spans[1].style.size, 60);
    EXPECT_TRUE(spans[1].style.bold);
    EXPECT_EQ(spans[1].style.color, (Color{0xC1, 0x68, 0xF9, 255}));
    EXPECT_EQ(spans[2].text, " diamonds to unlock.");
    EXPECT_FALSE(spans[2].style.bold);
    EXPECT_EQ(spans[2].style.size, 53);

    struct Case {
        const char* markup;
        const char* plain;
    };
    // A tag whose value is refused, such as a size of 0, stays as text, and so does its closing
    // tag, which then has nothing to close.
    const Case cases[] = {
        {"a [x]b[/x] c", "a [x]b[/x] c"},      // unknown tag
        {"[b]open", "open"},                   // an unclosed tag styles to the end
        {"close[/b] here", "close[/b] here"},  // a stray closing tag
        {"[color=nope]x[/color]", "[color=nope]x[/color]"},
        {"[size=0]x[/size]", "[size=0]x[/size]"},
        {"one[br]two", "one\ntwo"},
        {"[url=goTerms]terms[/url] and [i]more[/i]", "terms and more"},
        {"price [5", "price [5"},
    };
    // Joins the spans before comparing, so the table checks the remaining text and not where the
    // spans are cut.
    for (const Case& c : cases) {
        std::string plain;
        for (auto& s : GRichTextField::ParseMarkup(c.markup, base)) plain += s.text;
        EXPECT_EQ(plain, c.plain) << c.markup;
    }
}

TEST_F(TextTest, LinkTapFiresTheLinkId) {
    auto rich = std::make_shared<GRichTextField>();
    rich->SetAutoSize(AutoSizeType::Both);
    rich->SetFontSize(40);
    rich->SetText("Read [url=goTerms]terms[/url] or [url=goPrivacy]privacy[/url]");
    GRoot::Inst().AddChild(rich);
    std::vector<std::string> links;
    rich->onClickLink.Add([&](EventContext& e) { links.push_back(e.DataString()); });
    // Tap the middle of each linked run.
    for (const TextLine& line : rich->Layout().lines)
        for (const TextRun& run : line.runs)
            if (!run.link.empty()) {
                // Runs and lines are placed relative to the field, while the root takes pointer
                // positions on the stage, hence the conversion.
                const Vec2 p = rich->LocalToGlobal(Vec2{run.x + run.width / 2, line.y + line.height / 2});
                GRoot::Inst().OnPointerDown(p);
                GRoot::Inst().OnPointerUp(p);
            }
    // This point lies on the plain word at the start, so the tap must add no link id.
    GRoot::Inst().OnPointerDown(rich->LocalToGlobal(Vec2{2, 2}));
    GRoot::Inst().OnPointerUp(rich->LocalToGlobal(Vec2{2, 2}));
    EXPECT_EQ(links, (std::vector<std::string>{"goTerms", "goPrivacy"}));
}

TEST_F(TextTest, AutoSizeWrappingAndAlignment) {
    TextStyle style;
    style.size = 20;  // estimate: 11 px per glyph, 6 per blank, lines of 25
    field->SetStyle(style);
    field->SetLineSpacing(0);
    field->SetText("abcd efgh");
    // Eight letters of 11 and one blank of 6 make 94 pixels.
    EXPECT_EQ(field->Size(), (Vec2{11 * 8 + 6, 25}));  // grows to one line
    field->SetAutoSize(AutoSizeType::Height);
    field->SetWidth(60);
    field->SetText("abcd efgh ijkl");
    // Each word is 44 wide and two with a blank need 94, more than 60, so every word gets its own
    // line and the height is 3 * 25. In the next text the empty line between b and c counts as a
    // line too.
    EXPECT_EQ(field->Layout().lines.size(), 3u);
    EXPECT_FLOAT_EQ(field->Height(), 75);
    field->SetText("a\nb\n\nc");
    EXPECT_EQ(field->Layout().lines.size(), 4u);
    field->SetAutoSize(AutoSizeType::None);
    field->SetSize(200, 100);
    field->SetText("abcdefghijklmnopqrstuvwxyz");  // longer than a line: cut between glyphs
    // 26 letters need 286 pixels and the line has 200: 18 letters take 198 and the other 8 go to
    // the second line. The height stays at 100, since this mode leaves the size as set.
    EXPECT_EQ(field->Layout().lines.size(), 2u);
    EXPECT_FLOAT_EQ(field->Size().y, 100);
    field->SetAutoSize(AutoSizeType::Shrink);
    field->SetSingleLine(true);
    // The text is still wider than the field at its full size, but single line mode rules out the
    // cut seen just above.
    EXPECT_EQ(field->Layout().lines.size(), 1u);
}

// A measurer that counts only ink, as some font libraries do: blanks at either
// end of a text take no width.
class InkMeasurer : public EstimateTextMeasurer {
public:
    // For " a b " this measures "a b": the inner blank still counts and the outer ones do not. A
    // text that is empty or all blanks returns 0 early, because substr would throw with npos as
    // its start.
    float Width(const std::string& utf8, const TextStyle& style) override {
        const size_t first = utf8.find_first_not_of(' ');
        if (first == std::string::npos) return 0;
        return EstimateTextMeasurer::Width(utf8.substr(first, utf8.find_last_not_of(' ') - first + 1), style);
    }
};

enum class Measurer { Estimate, RealFonts, InkOnly };
std::string MeasurerName(Measurer m) {
    if (m == Measurer::RealFonts) return "RealFonts";
    return m == Measurer::InkOnly ? "InkOnly" : "Estimate";
}

// With the estimate, the real fonts of an offscreen renderer and an ink-only measurer.
class RichTextLayout : public guitest::GuiTest, public ::testing::WithParamInterface<Measurer> {
protected:
    // The ink measurer replaces the shared one only after the base setup. The estimate needs no
    // further work, and the real fonts need a registered default font before the offscreen display
    // opens.
    void SetUp() override {
        GuiTest::SetUp();
        if (GetParam() == Measurer::InkOnly) TextMeasurer::Install(std::make_shared<InkMeasurer>());
        if (GetParam() != Measurer::RealFonts) return;
        ASSERT_TRUE(FontManager::Inst().RegisterDefaultFromSettings());
        ASSERT_TRUE(display.OpenOffscreen());
    }
    void TearDown() override {
        // The measurer outlives the fixture, so leaving this one installed would change the widths
        // in later tests.
        if (GetParam() == Measurer::InkOnly) TextMeasurer::Install(nullptr);
        GuiTest::TearDown();
    }
    SdlDisplay display;
};

// Lays the same sentence out at 261 widths, so that the wrap falls at many different places around
// the links. For neighbouring runs on a line it measures the gap between the last letter of one
// and the first letter of the next, whichever of the two runs holds the blank.
TEST_P(RichTextLayout, TheBlankBesideALinkKeepsItsWidthAtEveryWrapWidth) {
    TextStyle base;
    base.size = 22;
    const auto spans = GRichTextField::ParseMarkup(
        "I have read and agree to the [url=terms][color=#FFCD40]Terms of Service[/color][/url] and the "
        "[url=privacy][color=#FFCD40]Privacy Policy[/color][/url]",
        base);
    // The blank as the real text shows it: between two letters.
    TextMeasurer& m = TextMeasurer::Get();
    // Measuring " " alone would give 0 with the ink measurer, so the blank is taken as what it
    // adds between two letters.
    const float blank = m.Width("a b", base) - m.Width("ab", base);
    ASSERT_GT(blank, 0);
    auto trimmed = [](std::string t) {
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    };
    for (int width = 120; width <= 900; width += 3) {
        const TextLayoutResult layout = TextLayout::Build(spans, static_cast<float>(width), 0);
        std::string shown;
        for (const TextLine& line : layout.lines) {
            // Starts at 1 because each run is compared with the one before it; a line with a
            // single run has no gap to check.
            for (size_t r = 1; r < line.runs.size(); ++r) {
                const TextRun& a = line.runs[r - 1];
                const TextRun& b = line.runs[r];
                // If the run is nothing but blanks, the search gives npos and substr returns the
                // whole run as the lead.
                const std::string lead = b.text.substr(0, b.text.find_first_not_of(' '));
                // Without a blank on either side there is no gap to demand. Calling back() relies
                // on the run not being empty.
                if (a.text.back() != ' ' && lead.empty()) continue;
                // From the last letter of one run to the first of the next: a blank's room. Half of
                // the reference blank, since a real font's kerning makes "a b" - "ab" wider than its space.
                const float inkEnd = a.x + m.Width(trimmed(a.text), a.style);
                // Leading blanks are counted and multiplied by the reference width, since an
                // ink-only measurer would report them as nothing.
                const float inkStart = b.x + static_cast<float>(lead.size()) * blank;
                EXPECT_GE(inkStart - inkEnd, 0.5f * blank)
                    << "width " << width << ": '" << a.text << "' | '" << b.text << "'";
            }
            // The bar at each line end keeps words on two lines apart: a wrap gives "the|Terms",
            // and only a blank lost within a line gives "theTerms".
            for (const TextRun& run : line.runs) shown += run.text;
            shown += '|';
        }
        EXPECT_EQ(shown.find("theTerms"), std::string::npos) << "width " << width << ": " << shown;
        EXPECT_EQ(shown.find("ServiceAnd"), std::string::npos) << "width " << width << ": " << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(Measurers, RichTextLayout,
                         ::testing::Values(Measurer::Estimate, Measurer::RealFonts, Measurer::InkOnly),
                         [](const ::testing::TestParamInfo<Measurer>& info) {
                             // The parameter's name becomes part of the test name, which in gtest
                             // may hold only letters, digits and underscores.
                             return MeasurerName(info.param);
                         });

// Counts follow code points and not bytes: é takes two bytes in UTF-8 and each of the two Japanese
// characters three. A prefix must not cut through such a sequence, and asking for more glyphs than
// there are returns the whole text.
TEST(TextLayoutGlyphs, CountsAndPrefixesByCodePoint) {
    EXPECT_EQ(TextLayout::GlyphCount("héllo"), 5);
    EXPECT_EQ(TextLayout::GlyphCount("日本"), 2);
    EXPECT_EQ(TextLayout::GlyphPrefix("héllo", 2), "hé");
    EXPECT_EQ(TextLayout::GlyphPrefix("ab", 9), "ab");
}

}  // namespace

// The default font's file: the fetched font under the assets directory when it
// is there, else the system font (setup could not fetch it).
TEST(FontFileTest, ThePreferredFontStandsOnlyWhenItsFileExists) {
    const std::string assets = engine::AssetsDir();
    const std::string fetched = assets + "/fonts/Mulish-Medium.ttf";
    // Decides the expected value of the last row, so the test holds on machines with the fetched
    // font and on those without it.
    const bool haveFetched = std::filesystem::is_regular_file(fetched);
    struct Case {
        const char* preferred;
        std::string want;
    };
    // Covers no preference, a missing relative path, a missing absolute path and a relative path
    // looked up under the assets directory. The fallback comes back exactly as set; nothing here
    // creates a file at that path.
    const std::vector<Case> cases = {
        {"", "/system/font.ttf"},
        {"fonts/none-such.ttf", "/system/font.ttf"},
        {"/absolutely/not/here.ttf", "/system/font.ttf"},
        {"fonts/Mulish-Medium.ttf", haveFetched ? fetched : "/system/font.ttf"},
    };
    auto& settings = engine::Settings::Inst();
    // Settings are shared by the whole process, so the old values are kept and written back at the
    // end. The loop uses EXPECT, which carries on after a failure and so still reaches the
    // restore.
    const std::string oldFile = settings.GetString("font.file"),
                      oldPreferred = settings.GetString("font.preferred");
    settings.Set("font.file", "/system/font.ttf");
    for (const Case& c : cases) {
        settings.Set("font.preferred", c.preferred);
        EXPECT_EQ(gui::FontManager::DefaultFontFile(), c.want) << c.preferred;
    }
    settings.Set("font.file", oldFile);
    settings.Set("font.preferred", oldPreferred);
}
