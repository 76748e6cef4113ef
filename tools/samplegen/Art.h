#pragma once
// Every picture of the sample content, drawn from code: story covers,
// banners, scene backgrounds, the four character layers per skin tone, and
// small icons for achievements and check-in days.
#include <string>

#include "Canvas.h"

namespace samplegen {

constexpr int ROLE_WIDTH = 480;
// Banners: one and a half times the app's 690 x 320 banner box.
constexpr int BANNER_WIDTH = 1035;
constexpr int BANNER_HEIGHT = 480;
constexpr int ROLE_HEIGHT = 960;

struct Palette {
    Rgba top, bottom, accent;
};

// A palette that varies with the seed (a story id), so reused entries differ.
Palette PaletteFor(int seed);

enum class Emblem { Lighthouse, Bubbles, Book };

// What an achievement badge shows: the activity it counts.
enum class Badge { Book, Gem, Clock, Coins, Ticket };

class Art {
public:
    static std::string Cover(const std::string& title, const std::string& tag, Emblem emblem, int seed);
    static std::string Banner(const std::string& title, const std::string& subtitle, Emblem emblem, int seed);
    // Full-screen picture behind the loading screen and the details dialog.
    // 720 x 1280; the title's line is centred at BACKDROP_TITLE_Y.
    static constexpr int BACKDROP_TITLE_Y = 300;
    static std::string Backdrop(const std::string& title, Emblem emblem, int seed);
    // Reader backgrounds by scene name; JPEG as the reader expects.
    static std::string Scene(const std::string& scene);
    // Character layers. skin is "1", "2" or "3".
    static std::string Body(const std::string& skin, int build);
    static std::string Face(const std::string& expression, const std::string& skin);
    static std::string Hair(const std::string& style, const std::string& skin);
    static std::string Cloth(const std::string& style, const std::string& skin);
    static std::string Icon(const std::string& label, int seed);
    // An achievement badge (128 x 128, transparent corners): a ribbon, a gold
    // rim and the activity's symbol on a disc coloured by the seed.
    static std::string AchievementBadge(Badge badge, int seed);
    static std::string Page(const std::string& title, const std::string& body);
};

}  // namespace samplegen
