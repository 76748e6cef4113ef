/*
 * Draws sample artwork with simple filled shapes and returns it as encoded image bytes, or as HTML
 * text in the case of Page. Shapes are painted back to front, so the order of the calls is the
 * layering, and moving one changes what is hidden. Covers, banners, backdrops and icons take their
 * colours from PaletteFor, while scenes use fixed ones; seeded Rng instances scatter stars, waves
 * and houses. Body, Face, Hair and Cloth draw on canvases of one size with the same head position,
 * so they can be stacked into one figure.
 */
#include "Art.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <vector>

namespace samplegen {

namespace {

// A linear congruential generator whose state wraps at 32 bits. The low 9 bits are dropped because
// they repeat after short cycles, and the next 22 are divided by 2^22, so 1 is not reached. From
// seed 0 the state becomes 12345, 12345 >> 9 is 24, and the result is about 0.0000057. One more or
// one fewer Next call shifts every later value of that sequence.
struct Rng {
    uint32_t state;
    double Next() {  // [0, 1)
        state = state * 1103515245u + 12345u;
        return ((state >> 9) & 0x3fffff) / static_cast<double>(0x400000);
    }
};

// The hue is in degrees and may have any value, as it is wrapped into 0 to 360; s and v have to
// lie in 0 to 1 for the channels to fit a byte. For h = 47, s = v = 0.55: c is 0.3025, x about
// 0.237 and m 0.2475, which gives 140, 124, 63.
Rgba Hsv(double h, double s, double v) {
    h = std::fmod(h, 360.0);
    if (h < 0) h += 360;
    double c = v * s, x = c * (1 - std::abs(std::fmod(h / 60.0, 2) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    if (h < 60)
        r = c, g = x;
    else if (h < 120)
        r = x, g = c;
    else if (h < 180)
        g = c, b = x;
    else if (h < 240)
        g = x, b = c;
    else if (h < 300)
        r = x, b = c;
    else
        r = c, b = x;
    auto to8 = [m](double v) { return static_cast<uint8_t>(std::lround((v + m) * 255)); };
    return {to8(r), to8(g), to8(b), 255};
}

// Fills each line greedily and collapses runs of white space. With maxChars 16, "The Lighthouse
// Keeper" gives "The Lighthouse" (14), as adding " Keeper" would make 21, and then "Keeper". A
// word longer than the limit keeps a line to itself, uncut. Lengths are in bytes, so non-ASCII
// letters count more than once in UTF-8.
std::vector<std::string> WrapWords(const std::string& text, size_t maxChars) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    std::string word, line;
    while (in >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > maxChars) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// x is the tower's centre and baseY its foot. Two triangles form a tower that narrows from a half
// width of w to 0.6 w. Lamp room and roof come on top of height, so the tip stands 1.25 heights
// above the foot.
void DrawLighthouse(Canvas& c, double x, double baseY, double height, Rgba body, bool lit) {
    double w = height * 0.18;
    c.FillTriangle(x - w, baseY, x + w, baseY, x - w * 0.6, baseY - height, body);
    c.FillTriangle(x + w, baseY, x + w * 0.6, baseY - height, x - w * 0.6, baseY - height, body);
    Rgba stripe = Shade(body, 0.55);
    for (int i = 1; i <= 3; ++i) {
        double y = baseY - height * i / 4.0;
        c.FillRect(static_cast<int>(x - w * 0.85), static_cast<int>(y), static_cast<int>(w * 1.7),
                   static_cast<int>(height * 0.05), stripe);
    }
    double topY = baseY - height;
    c.FillRect(static_cast<int>(x - w * 0.7), static_cast<int>(topY - height * 0.12),
               static_cast<int>(w * 1.4), static_cast<int>(height * 0.12), Shade(body, 0.4));
    c.FillTriangle(x - w * 0.9, topY - height * 0.12, x + w * 0.9, topY - height * 0.12, x,
                   topY - height * 0.25, stripe);
    if (lit) {
        // Three circles from wide and faint to small and opaque build the glow, so the bright core
        // has to come last.
        c.FillCircle(x, topY - height * 0.06, height * 0.35, Rgba{255, 236, 150, 40});
        c.FillCircle(x, topY - height * 0.06, height * 0.16, Rgba{255, 240, 170, 90});
        c.FillCircle(x, topY - height * 0.06, height * 0.05, Rgba{255, 250, 210, 255});
    }
}

// The pair reaches from cx - size to cx + size, and from 0.8 size above cy to 0.95 size below it.
// The first bubble ends 0.1 size above cy, where the second begins at cy, so a gap stays between
// them.
void DrawBubbles(Canvas& c, double cx, double cy, double size, Rgba a, Rgba b) {
    c.FillRoundRect(static_cast<int>(cx - size), static_cast<int>(cy - size * 0.8),
                    static_cast<int>(size * 1.3), static_cast<int>(size * 0.7), static_cast<int>(size * 0.2),
                    a);
    c.FillTriangle(cx - size * 0.8, cy - size * 0.12, cx - size * 0.5, cy - size * 0.12, cx - size * 0.9,
                   cy + size * 0.1, a);
    c.FillRoundRect(static_cast<int>(cx - size * 0.3), static_cast<int>(cy), static_cast<int>(size * 1.3),
                    static_cast<int>(size * 0.7), static_cast<int>(size * 0.2), b);
    c.FillTriangle(cx + size * 0.7, cy + size * 0.68, cx + size * 0.9, cy + size * 0.68, cx + size * 1.0,
                   cy + size * 0.95, b);
    for (int i = 0; i < 3; ++i)
        c.FillCircle(cx - size * 0.6 + i * size * 0.3, cy - size * 0.45, size * 0.07, Shade(b, 0.6));
}

// The cover goes first and shows around the pages. The left page ends at cx - 0.04 size and the
// right one starts at cx + 0.04 size, which leaves a strip of cover as the spine. The text lines
// are 3 pixels high at every size.
void DrawBook(Canvas& c, double cx, double cy, double size, Rgba page, Rgba cover) {
    c.FillRoundRect(static_cast<int>(cx - size), static_cast<int>(cy - size * 0.65),
                    static_cast<int>(size * 2), static_cast<int>(size * 1.3), static_cast<int>(size * 0.08),
                    cover);
    c.FillRect(static_cast<int>(cx - size * 0.92), static_cast<int>(cy - size * 0.58),
               static_cast<int>(size * 0.88), static_cast<int>(size * 1.16), page);
    c.FillRect(static_cast<int>(cx + size * 0.04), static_cast<int>(cy - size * 0.58),
               static_cast<int>(size * 0.88), static_cast<int>(size * 1.16), page);
    Rgba ink = Shade(cover, 0.7);
    for (int i = 0; i < 5; ++i) {
        int y = static_cast<int>(cy - size * 0.4 + i * size * 0.18);
        c.FillRect(static_cast<int>(cx - size * 0.8), y, static_cast<int>(size * 0.65), 3, ink);
        c.FillRect(static_cast<int>(cx + size * 0.15), y, static_cast<int>(size * 0.65), 3, ink);
    }
}

// Each drawing measures its size differently, so the factors here bring them to a comparable
// extent around the centre. For a cover (cy 150, size 110) the lighthouse has its foot at 205 and
// its roof tip near 54. The lighthouse keeps its own colours; bubbles and book use the palette's
// accent.
void DrawEmblem(Canvas& c, Emblem e, double cx, double cy, double size, const Palette& p) {
    switch (e) {
        case Emblem::Lighthouse:
            DrawLighthouse(c, cx, cy + size * 0.5, size * 1.1, Rgba{236, 232, 224, 255}, true);
            break;
        case Emblem::Bubbles:
            DrawBubbles(c, cx, cy, size * 0.6, Rgba{255, 255, 255, 235}, p.accent);
            break;
        case Emblem::Book:
            DrawBook(c, cx, cy, size * 0.55, Rgba{250, 246, 236, 255}, p.accent);
            break;
    }
}

// Covers everything from the horizon to the bottom edge, so whatever stands in or before the water
// must be drawn afterwards. Waves start at least 10 pixels below the horizon to keep that edge
// straight.
void DrawSea(Canvas& c, int horizon, Rgba water, uint32_t seed) {
    c.FillRect(0, horizon, c.Width(), c.Height() - horizon, water);
    Rng rng{seed};
    for (int i = 0; i < 60; ++i) {
        double x = rng.Next() * c.Width();
        double y = horizon + 10 + rng.Next() * (c.Height() - horizon - 10);
        double len = 20 + rng.Next() * 60;
        c.Line(x, y, x + len, y, 3, Shade(water, 1.35));
    }
}

// Star centres stay above maxY, and radii run from 1 to just under 3.
void DrawStars(Canvas& c, int count, int maxY, uint32_t seed) {
    Rng rng{seed};
    for (int i = 0; i < count; ++i) {
        c.FillCircle(rng.Next() * c.Width(), rng.Next() * maxY, 1 + rng.Next() * 2, Rgba{255, 255, 240, 200});
    }
}

// baseY is the ground line on which the houses stand. Widths run from 120 to 209 and gaps from 40
// to 119, so each house moves x by 160 to 328; the row ends at the canvas edge, which makes count
// an upper limit.
void DrawHouses(Canvas& c, int baseY, int count, Rgba wall, uint32_t seed, bool litWindows) {
    Rng rng{seed};
    int x = 40;
    for (int i = 0; i < count && x < c.Width(); ++i) {
        int w = 120 + static_cast<int>(rng.Next() * 90);
        int h = 110 + static_cast<int>(rng.Next() * 80);
        Rgba tint = Shade(wall, 0.8 + rng.Next() * 0.4);
        c.FillRect(x, baseY - h, w, h, tint);
        c.FillTriangle(x - 12, baseY - h, x + w + 12, baseY - h, x + w / 2.0, baseY - h - 70,
                       Shade(tint, 0.6));
        Rgba window = litWindows ? Rgba{255, 214, 120, 255} : Rgba{90, 110, 130, 255};
        c.FillRect(x + w / 4, baseY - h + 30, 24, 30, window);
        c.FillRect(x + w * 3 / 5, baseY - h + 30, 24, 30, window);
        c.FillRect(x + w / 2 - 14, baseY - 50, 28, 50, Shade(tint, 0.45));
        x += w + 40 + static_cast<int>(rng.Next() * 80);
    }
}

const std::map<std::string, Rgba>& SkinTones() {
    static const std::map<std::string, Rgba> tones = {
        {"1", {244, 214, 190, 255}}, {"2", {205, 150, 112, 255}}, {"3", {128, 86, 60, 255}}};
    return tones;
}

// A skin without an entry gets a neutral tone instead of failing.
Rgba SkinTone(const std::string& skin) {
    auto it = SkinTones().find(skin);
    return it == SkinTones().end() ? Rgba{230, 200, 180, 255} : it->second;
}

// Head geometry shared by every layer so that the four images line up.
constexpr double HEAD_X = 240, HEAD_Y = 190, HEAD_RX = 78, HEAD_RY = 96;

}  // namespace

// Steps the hue by 47 degrees per seed. As 47 shares no factor with 360, the hues repeat only
// after 360 seeds; seed 8 gives 376, which wraps to 16. The bottom colour is 40 degrees further
// and darker, and the accent lies opposite the top hue so that it stands out. Negative hues are
// wrapped by Hsv.
Palette PaletteFor(int seed) {
    double hue = std::fmod(seed * 47.0, 360.0);
    return {Hsv(hue, 0.55, 0.55), Hsv(hue + 40, 0.65, 0.25), Hsv(hue + 180, 0.6, 0.95)};
}

std::string Art::Cover(const std::string& title, const std::string& tag, Emblem emblem, int seed) {
    Palette p = PaletteFor(seed);
    Canvas c(300, 400);
    c.VerticalGradient(p.top, p.bottom);
    DrawStars(c, 25, 160, static_cast<uint32_t>(seed));
    DrawEmblem(c, emblem, 150, 150, 110, p);
    auto lines = WrapWords(title, 16);
    // Lines are 30 apart and each extra one raises the start by 14, so the block stays roughly
    // centred on 290: one line sits at 290, two at 276 and 306, three at 262, 292 and 322.
    int y = 290 - static_cast<int>(lines.size() - 1) * 14;
    for (const std::string& line : lines) {
        c.Text(line, 150, y, 24, Rgba{255, 255, 255, 255});
        y += 30;
    }
    c.Text(tag, 150, 375, 14, Shade(p.accent, 1.1), false);
    return c.PngBytes();
}

std::string Art::Banner(const std::string& title, const std::string& subtitle, Emblem emblem, int seed) {
    Palette p = PaletteFor(seed);
    // The shape of the app's banner boxes, so covering them crops nothing.
    Canvas c(BANNER_WIDTH, BANNER_HEIGHT);
    c.VerticalGradient(p.top, p.bottom);
    // The seed is made unsigned before it is multiplied, so a large one wraps with defined
    // behaviour. The factor gives the banner a star pattern different from the cover's for the
    // same seed.
    DrawStars(c, 70, 300, static_cast<uint32_t>(seed) * 7u);
    DrawEmblem(c, emblem, 875, 245, 150, p);
    // Text left of the emblem, shrunk until the longest title fits.
    constexpr int textCentre = 390, textWidth = 700;
    // Text of the full 700 width, centred on 390, spans 40 to 740. The widest emblem, the bubbles,
    // starts at 875 - 90 = 785, so the two stay apart.
    c.Text(title, textCentre, 210, Canvas::FitPointSize(title, textWidth, 60, 30), Rgba{255, 255, 255, 255});
    c.Text(subtitle, textCentre, 295, Canvas::FitPointSize(subtitle, textWidth, 32, 20, false),
           Shade(p.accent, 1.1), false);
    return c.PngBytes();
}

std::string Art::Backdrop(const std::string& title, Emblem emblem, int seed) {
    Palette p = PaletteFor(seed);
    Canvas c(720, 1280);
    c.VerticalGradient(p.top, p.bottom);
    DrawStars(c, 120, 700, static_cast<uint32_t>(seed) * 13u);
    // The water is derived from the gradient's bottom colour but lightened, or it would merge into
    // the sky behind it. The emblem is centred at 620 and ends above the horizon at 900.
    DrawSea(c, 900, Shade(p.bottom, 1.6), static_cast<uint32_t>(seed));
    DrawEmblem(c, emblem, 360, 620, 300, p);
    // The title stands high: the loading screen's bar and status line take the bottom.
    c.Text(title, 360, BACKDROP_TITLE_Y, 40, Rgba{255, 255, 255, 230});
    return c.JpgBytes();
}

std::string Art::Scene(const std::string& scene) {
    Canvas c(1600, 1280);
    // The name itself seeds the scatter, so each scene has its own. std::hash values are up to the
    // standard library, so another library may place the stars, waves and houses differently.
    const uint32_t seed = static_cast<uint32_t>(std::hash<std::string>{}(scene)&0xffffffu);
    if (scene == "harbor_dusk") {
        c.VerticalGradient(Rgba{250, 160, 110, 255}, Rgba{120, 70, 120, 255});
        c.FillCircle(1100, 640, 110, Rgba{255, 210, 140, 255});
        // The sun reaches down to 750 and the sea starts at 700, so drawing the sea second hides
        // the lowest 50 pixels and makes the sun set.
        DrawSea(c, 700, Rgba{70, 60, 110, 255}, seed);
        c.FillRect(0, 820, 700, 40, Rgba{90, 60, 40, 255});  // the pier
        for (int x = 40; x < 700; x += 110) c.FillRect(x, 860, 22, 300, Rgba{70, 45, 30, 255});
        DrawLighthouse(c, 1400, 700, 420, Rgba{230, 220, 210, 255}, false);
    } else if (scene == "lighthouse_night") {
        c.VerticalGradient(Rgba{12, 18, 48, 255}, Rgba{30, 40, 80, 255});
        DrawStars(c, 220, 650, seed);
        c.FillCircle(300, 220, 70, Rgba{235, 235, 220, 255});
        c.FillRect(0, 900, 1600, 380, Rgba{40, 45, 50, 255});  // the cliff
        // Covers the cliff from 1000 down and leaves the band from 900 to 1000 visible, in which
        // the lighthouse has its foot at 920.
        DrawSea(c, 1000, Rgba{20, 30, 60, 255}, seed);
        DrawLighthouse(c, 800, 920, 700, Rgba{200, 200, 210, 255}, false);
    } else if (scene == "lamp_room") {
        c.VerticalGradient(Rgba{60, 45, 40, 255}, Rgba{30, 22, 20, 255});
        // Gives five windows, at 100, 400, 700, 1000 and 1300, the last ending at 1520. The bar
        // starts 105 into a window of 220 and is 10 wide, so it splits the pane evenly.
        for (int x = 100; x < 1600; x += 300) {
            c.FillRect(x, 150, 220, 500, Rgba{20, 30, 60, 255});  // windows onto the night
            c.FillRect(x + 105, 150, 10, 500, Rgba{80, 60, 50, 255});
        }
        c.FillRect(0, 950, 1600, 330, Rgba{90, 65, 50, 255});
        // The lamp ends at 950, exactly where the floor begins, so it appears to stand on it.
        c.FillRoundRect(650, 520, 300, 430, 40, Rgba{180, 150, 80, 255});  // the great lamp
        c.FillCircle(800, 700, 110, Rgba{250, 240, 200, 255});
    } else if (scene == "harbor_morning") {
        c.VerticalGradient(Rgba{140, 200, 250, 255}, Rgba{230, 240, 250, 255});
        c.FillCircle(300, 250, 120, Rgba{255, 245, 200, 255});
        DrawSea(c, 760, Rgba{60, 140, 190, 255}, seed);
        // The ground line equals the sea's horizon, so the houses stand along the far shore; they
        // come after the sea and keep their doors above the water.
        DrawHouses(c, 760, 7, Rgba{230, 180, 140, 255}, seed, false);
    } else if (scene == "village_street") {
        c.VerticalGradient(Rgba{40, 50, 90, 255}, Rgba{110, 90, 120, 255});
        DrawStars(c, 80, 400, seed);
        c.FillRect(0, 980, 1600, 300, Rgba{80, 80, 90, 255});
        DrawHouses(c, 980, 8, Rgba{150, 120, 110, 255}, seed, true);
    } else {  // any other name: a plain sky so that a missing scene is still visible
        c.VerticalGradient(Rgba{100, 120, 160, 255}, Rgba{40, 50, 70, 255});
        c.Text(scene, 800, 640, 48, Rgba{255, 255, 255, 255});
    }
    return c.JpgBytes();
}

// The bottom layer of a figure. Neck and ears are drawn before the torso and head, which cover
// their inner parts: each ear sticks out 10 pixels beyond the head's side. The arms overlap the
// torso by 8 pixels so that no gap shows at the shoulder; for build 0 the torso starts at 145 and
// the left arm ends at 153.
std::string Art::Body(const std::string& skin, int build) {
    Canvas c(ROLE_WIDTH, ROLE_HEIGHT);
    Rgba tone = SkinTone(skin);
    Rgba shadow = Shade(tone, 0.85);
    // Build 0 is the narrow one; every other value gives the broad shoulders.
    double shoulders = build == 0 ? 95 : 115;  // 0 slim, 1 broad
    c.FillRect(215, 270, 50, 60, shadow);      // neck
    c.FillRoundRect(static_cast<int>(HEAD_X - shoulders), 310, static_cast<int>(shoulders * 2), 380, 60,
                    tone);                                                               // torso
    c.FillRoundRect(static_cast<int>(HEAD_X - shoulders - 38), 330, 46, 340, 23, tone);  // arms
    c.FillRoundRect(static_cast<int>(HEAD_X + shoulders - 8), 330, 46, 340, 23, tone);
    c.FillRoundRect(175, 660, 58, 290, 26, shadow);  // legs
    c.FillRoundRect(247, 660, 58, 290, 26, shadow);
    c.FillEllipse(HEAD_X - HEAD_RX + 4, HEAD_Y + 10, 14, 22, shadow);  // ears
    c.FillEllipse(HEAD_X + HEAD_RX - 4, HEAD_Y + 10, 14, 22, shadow);
    c.FillEllipse(HEAD_X, HEAD_Y, HEAD_RX, HEAD_RY, tone);
    return c.PngBytes();
}

// Holds features without a head, which comes from Body. The skin is needed for the blush and the
// smile, so it should be the one passed to Body. An unknown expression gets level brows and the
// straight neutral mouth.
std::string Art::Face(const std::string& expression, const std::string& skin) {
    Canvas c(ROLE_WIDTH, ROLE_HEIGHT);
    Rgba ink{50, 35, 30, 255};
    Rgba blush = Shade(SkinTone(skin), 0.88);
    blush.a = 150;
    double eyeY = HEAD_Y + 5;
    bool surprised = expression == "surprised";
    // side is -1 for the left half of the picture and 1 for the right; multiplying offsets by it
    // mirrors the brows about the nose.
    for (int side : {-1, 1}) {
        double ex = HEAD_X + side * 30;
        c.FillEllipse(ex, eyeY, 15, surprised ? 17 : 12, Rgba{255, 255, 255, 255});
        c.FillCircle(ex, eyeY + 1, 7, ink);
        c.FillCircle(ex + 2, eyeY - 2, 2, Rgba{255, 255, 255, 255});
        c.FillEllipse(ex, HEAD_Y + 40, 14, 8, blush);
        // Tilts the brows; y grows downwards. For "angry" the end near the nose drops 8 to 179 and
        // the outer end rises to 163, for "sad" the reverse, and otherwise both stay at 171.
        double inner = expression == "angry" ? 8 : (expression == "sad" ? -8 : 0);
        c.Line(ex - side * 16, eyeY - 24 + inner, ex + side * 14, eyeY - 24 - inner, 4, ink);
    }
    double my = HEAD_Y + 55;
    if (expression == "smile") {
        c.FillEllipse(HEAD_X, my, 26, 14, Rgba{150, 50, 60, 255});
        c.FillRect(static_cast<int>(HEAD_X - 28), static_cast<int>(my - 16), 56, 16, Rgba{0, 0, 0, 0});
        // The mouth spans 231 to 259. This ellipse in the skin tone covers 233 to 245, so the
        // lower curve remains as the smile.
        c.FillEllipse(HEAD_X, my - 6, 26, 6, SkinTone(skin));
    } else if (expression == "sad") {
        c.Line(HEAD_X - 18, my + 6, HEAD_X, my - 2, 4, ink);
        c.Line(HEAD_X, my - 2, HEAD_X + 18, my + 6, 4, ink);
    } else if (surprised) {
        c.FillEllipse(HEAD_X, my, 11, 15, Rgba{120, 40, 50, 255});
    } else if (expression == "angry") {
        c.Line(HEAD_X - 20, my + 2, HEAD_X + 20, my + 2, 5, ink);
    } else {  // neutral
        c.Line(HEAD_X - 15, my, HEAD_X + 15, my, 4, ink);
    }
    return c.PngBytes();
}

// The style picks both colour and shape. A style without a shape of its own, such as "short",
// "grey" or an unknown name, gets just the cap and the highlight.
std::string Art::Hair(const std::string& style, const std::string& skin) {
    Canvas c(ROLE_WIDTH, ROLE_HEIGHT);
    static const std::map<std::string, Rgba> colours = {
        {"bob", {60, 40, 30, 255}},    {"long", {200, 150, 70, 255}},  {"curly", {30, 25, 25, 255}},
        {"braid", {150, 60, 40, 255}}, {"grey", {170, 170, 175, 255}}, {"spiky", {40, 60, 120, 255}},
        {"short", {90, 60, 40, 255}}};
    auto it = colours.find(style);
    Rgba col = it == colours.end() ? Rgba{80, 60, 50, 255} : it->second;
    if (skin == "3") col = Shade(col, 0.8);  // darker roots read better on the deep skin tone
    Rgba hi = Shade(col, 1.3);
    double top = HEAD_Y - HEAD_RY;
    if (style == "curly") {
        for (int i = 0; i < 14; ++i) {
            // Runs from 0.95 pi to 2.05 pi. With y growing downwards the sine is negative between
            // pi and 2 pi, so the 14 curls arch over the head and end slightly below its middle on
            // both sides.
            double a = M_PI * (0.95 + 1.1 * i / 13.0);
            c.FillCircle(HEAD_X + std::cos(a) * (HEAD_RX + 6), HEAD_Y + std::sin(a) * (HEAD_RY + 4) + 10, 30,
                         col);
        }
        c.FillCircle(HEAD_X - 70, HEAD_Y + 60, 26, col);
        c.FillCircle(HEAD_X + 70, HEAD_Y + 60, 26, col);
    } else if (style == "spiky") {
        // The spikes are 44 wide but only 27 apart, so their bases overlap without gaps. The
        // ellipse that follows hides the bases and joins them into one head of hair.
        for (int i = 0; i < 7; ++i) {
            double x = HEAD_X - 80 + i * 27;
            c.FillTriangle(x - 22, top + 60, x + 22, top + 60, x, top - 40, col);
        }
        c.FillEllipse(HEAD_X, top + 45, HEAD_RX + 6, 45, col);
    } else {
        c.FillEllipse(HEAD_X, top + 42, HEAD_RX + 12, 58, col);  // the cap every other style starts from
        if (style == "bob") {
            c.FillRoundRect(static_cast<int>(HEAD_X - HEAD_RX - 14), static_cast<int>(top + 40), 40, 150, 18,
                            col);
            c.FillRoundRect(static_cast<int>(HEAD_X + HEAD_RX - 26), static_cast<int>(top + 40), 40, 150, 18,
                            col);
        } else if (style == "long") {
            c.FillRoundRect(static_cast<int>(HEAD_X - HEAD_RX - 22), static_cast<int>(top + 40), 52, 380, 24,
                            col);
            c.FillRoundRect(static_cast<int>(HEAD_X + HEAD_RX - 30), static_cast<int>(top + 40), 52, 380, 24,
                            col);
        } else if (style == "braid") {
            c.FillRoundRect(static_cast<int>(HEAD_X - HEAD_RX - 14), static_cast<int>(top + 40), 36, 120, 16,
                            col);
            // Eight beads hang from 244 to 496, shrinking from radius 22 to 15. They overlap, and
            // the alternating colours keep them apart as strands.
            for (int i = 0; i < 8; ++i)
                c.FillCircle(HEAD_X + HEAD_RX + 4, top + 150 + i * 36, 22 - i, i % 2 ? hi : col);
        }
    }
    c.Line(HEAD_X - 40, top + 22, HEAD_X + 10, top + 12, 6, hi);
    return c.PngBytes();
}

// Coats, gown and tops are separate shapes chosen by style. An unknown style becomes a plain grey
// top with trousers, so a figure is still dressed.
std::string Art::Cloth(const std::string& style, const std::string& skin) {
    Canvas c(ROLE_WIDTH, ROLE_HEIGHT);
    static const std::map<std::string, Rgba> colours = {
        {"casual", {70, 130, 200, 255}},       {"coat", {120, 80, 50, 255}},
        {"gown", {170, 40, 90, 255}},          {"uniform", {30, 45, 90, 255}},
        {"raincoat", {240, 200, 40, 255}},     {"jacket", {60, 90, 60, 255}},
        {"travel_coat", {140, 110, 160, 255}}, {"sweater", {200, 90, 60, 255}}};
    auto it = colours.find(style);
    Rgba col = it == colours.end() ? Rgba{120, 120, 120, 255} : it->second;
    Rgba trim = Shade(col, 0.7);
    (void)skin;  // outfits are drawn the same for every skin; the files exist per skin as the reader asks
    if (style == "gown") {
        c.FillRoundRect(140, 300, 200, 230, 50, col);
        // Together with the next triangle this forms the skirt, a four-sided shape from 150..330
        // at the waist to 60..420 at the hem. The belt is drawn afterwards and covers the seam
        // with the bodice.
        c.FillTriangle(150, 500, 330, 500, 420, 930, col);
        c.FillTriangle(150, 500, 60, 930, 420, 930, col);
        c.Line(150, 520, 330, 520, 8, Rgba{240, 210, 120, 255});
    } else {
        bool longCoat = style == "coat" || style == "raincoat" || style == "travel_coat";
        c.FillRoundRect(132, 300, 216, 380, 55, col);
        c.FillRoundRect(98, 320, 58, 250, 26, col);  // sleeves
        c.FillRoundRect(324, 320, 58, 250, 26, col);
        // Long coats get a lower part down to 820, buttons at 360 to 720 and a front seam, but no
        // trousers; other outfits get trousers instead.
        if (longCoat) {
            c.FillRoundRect(140, 600, 200, 220, 20, col);
            for (int i = 0; i < 5; ++i) c.FillCircle(240, 360 + i * 90, 9, trim);
            c.Line(240, 320, 240, 810, 4, trim);
        } else {
            c.FillRoundRect(170, 650, 66, 290, 24, Rgba{40, 50, 80, 255});  // trousers
            c.FillRoundRect(244, 650, 66, 290, 24, Rgba{40, 50, 80, 255});
        }
        if (style == "uniform") {
            for (int i = 0; i < 4; ++i) c.FillCircle(240, 370 + i * 70, 8, Rgba{230, 190, 60, 255});
            c.FillRect(132, 300, 216, 18, Rgba{230, 190, 60, 255});
        } else if (style == "sweater") {
            for (int y = 380; y < 660; y += 50) c.FillRect(132, y, 216, 10, trim);
        } else if (style == "casual") {
            c.FillEllipse(240, 305, 40, 18, Shade(col, 0.6));
        }
    }
    return c.PngBytes();
}

std::string Art::Icon(const std::string& label, int seed) {
    Palette p = PaletteFor(seed);
    Canvas c(128, 128);
    c.FillCircle(64, 64, 60, p.top);
    // The smaller circle leaves a ring 10 pixels wide in the palette's top colour, and the label
    // goes on last.
    c.FillCircle(64, 64, 50, p.accent);
    c.Text(label, 64, 66, 28, Rgba{255, 255, 255, 255});
    return c.PngBytes();
}

std::string Art::AchievementBadge(Badge badge, int seed) {
    const Rgba white{255, 255, 255, 255};
    const Rgba gold{246, 190, 60, 255};
    const Rgba goldDark{196, 128, 24, 255};
    // The seed changes the colours only. The ribbon's hue is kept 80 degrees ahead of the disc's:
    // seed 0 gives 250 and 330, seed 1 gives 317 and 397, which wraps to 37.
    const Rgba disc = Hsv(seed * 67.0 + 250, 0.55, 0.78);
    const Rgba discDark = Shade(disc, 0.7);
    Canvas c(128, 128);
    // Two ribbon tails behind the medal.
    const Rgba ribbon = Hsv(seed * 67.0 + 330, 0.6, 0.85);
    // The tails reach 124 while the medal ends at 110, so the circles drawn later hide their upper
    // ends and leave the tips showing.
    c.FillTriangle(34, 70, 58, 78, 28, 124, ribbon);
    c.FillTriangle(28, 124, 58, 78, 44, 112, Shade(ribbon, 0.75));
    c.FillTriangle(94, 70, 70, 78, 100, 124, ribbon);
    c.FillTriangle(100, 124, 70, 78, 84, 112, Shade(ribbon, 0.75));
    // Gold rim with a darker edge, then the coloured disc.
    c.FillCircle(64, 58, 52, goldDark);
    // Smaller by 2 and raised by 2, so it meets the dark circle at the top (y = 6) and leaves 4
    // pixels of dark gold at the bottom as the medal's thickness. The disc below uses the same
    // offset in a milder form.
    c.FillCircle(64, 56, 50, gold);
    c.FillCircle(64, 58, 40, discDark);
    c.FillCircle(64, 57, 38, disc);
    for (int i = 0; i < 12; ++i) {  // the rim's beads
        // One bead every 30 degrees at radius 45, midway between the disc's edge at 40 and the
        // gold's at 50.
        const double a = i * 3.14159265358979 / 6;
        c.FillCircle(64 + 45 * std::cos(a), 56 + 45 * std::sin(a), 2.2, Shade(gold, 1.25));
    }
    const double cx = 64, cy = 57;
    switch (badge) {
        case Badge::Book:  // an open book
            // Each page is a four-sided shape made of two triangles that share a diagonal; the
            // right page mirrors the left about cx.
            c.FillTriangle(cx, cy - 12, cx - 26, cy - 16, cx - 26, cy + 14, white);
            c.FillTriangle(cx, cy - 12, cx - 26, cy + 14, cx, cy + 18, white);
            c.FillTriangle(cx, cy - 12, cx + 26, cy - 16, cx + 26, cy + 14, white);
            c.FillTriangle(cx, cy - 12, cx + 26, cy + 14, cx, cy + 18, white);
            c.Line(cx, cy - 12, cx, cy + 18, 2.5, discDark);
            for (int l = 0; l < 3; ++l) {
                const double y = cy - 6 + l * 7;
                // The lines drop 3 pixels towards the spine to follow the slant of the pages.
                c.Line(cx - 21, y - 2, cx - 5, y + 1, 1.5, discDark);
                c.Line(cx + 5, y + 1, cx + 21, y - 2, 1.5, discDark);
            }
            break;
        case Badge::Gem: {  // a cut diamond
            const Rgba light{170, 235, 255, 255}, mid{90, 200, 250, 255}, deep{40, 140, 220, 255};
            c.FillTriangle(cx - 24, cy - 6, cx - 12, cy - 18, cx, cy - 6, light);
            c.FillTriangle(cx - 12, cy - 18, cx + 12, cy - 18, cx, cy - 6, white);
            c.FillTriangle(cx + 24, cy - 6, cx + 12, cy - 18, cx, cy - 6, light);
            // The lower half meets in a point at cy + 22. Its right side is darker than its left,
            // which makes the flat triangles read as facets.
            c.FillTriangle(cx - 24, cy - 6, cx, cy - 6, cx, cy + 22, mid);
            c.FillTriangle(cx + 24, cy - 6, cx, cy - 6, cx, cy + 22, deep);
            break;
        }
        case Badge::Clock:  // a clock face at ten past ten
            c.FillCircle(cx, cy, 24, white);
            for (int h = 0; h < 12; ++h) {
                const double a = h * 3.14159265358979 / 6;
                c.FillCircle(cx + 19 * std::cos(a), cy + 19 * std::sin(a), 1.8, discDark);
            }
            // The hour hand is thicker and about 12.8 long, the minute hand about 17.7, so both
            // end inside the hour marks at radius 19. The hub covers the point where they meet.
            c.Line(cx, cy, cx - 10, cy - 8, 3.5, discDark);
            c.Line(cx, cy, cx + 13, cy - 12, 2.5, discDark);
            c.FillCircle(cx, cy, 3, goldDark);
            break;
        case Badge::Coins:  // a stack of coins
            // Built from the bottom up at y = 69, 60 and 51, so each coin covers part of the one
            // below. The darker ellipse 3 pixels lower is the coin's edge, and the top coin is
            // lighter because its face shows in full.
            for (int k = 0; k < 3; ++k) {
                const double y = cy + 12 - k * 9;
                c.FillEllipse(cx, y + 3, 20, 8, goldDark);
                c.FillEllipse(cx, y, 20, 8, k == 2 ? Shade(gold, 1.15) : gold);
            }
            c.Text("$", static_cast<int>(cx), static_cast<int>(cy - 7), 12, goldDark);
            break;
        case Badge::Ticket:  // a ticket with its notches and stub line
            c.FillRoundRect(static_cast<int>(cx - 26), static_cast<int>(cy - 15), 52, 30, 5, white);
            // The notches are circles in the disc's colour laid over the ticket. They look cut out
            // because the disc lies behind them, so they must change along with it.
            c.FillCircle(cx - 26, cy, 6, disc);
            c.FillCircle(cx + 26, cy, 6, disc);
            for (int d = 0; d < 5; ++d)
                c.FillRect(static_cast<int>(cx + 8), static_cast<int>(cy - 12 + d * 5), 2, 3, disc);
            c.FillRect(static_cast<int>(cx - 16), static_cast<int>(cy - 6), 18, 4, discDark);
            c.FillRect(static_cast<int>(cx - 16), static_cast<int>(cy + 2), 12, 4, discDark);
            break;
    }
    // A star on the rim's top.
    c.FillTriangle(cx - 9, 12, cx + 9, 12, cx, -2, white);
    c.FillTriangle(cx - 9, 12, cx, 8, cx - 6, 22, white);
    c.FillTriangle(cx + 9, 12, cx, 8, cx + 6, 22, white);
    c.FillTriangle(cx - 6, 22, cx + 6, 22, cx, 8, white);
    return c.PngBytes();
}

// The title is used twice, as the page title and as the heading. Both arguments are inserted as
// HTML, so markup in them takes effect.
std::string Art::Page(const std::string& title, const std::string& body) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body style=\"font-family:sans-serif;margin:2em\"><h1>" + title + "</h1><p>" +
           body + "</p></body></html>\n";
}

}  // namespace samplegen
