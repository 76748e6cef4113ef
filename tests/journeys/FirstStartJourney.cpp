// Journey 1: a first start as a new user makes it, then a round of the home
// tabs. Each tab's picture differs from the others', nothing of the tab just
// left stays on the window, and Stories after the round looks as before it.
#include <set>

#include "JourneySupport.h"

namespace journeys {
namespace {

class FirstStart : public JourneyTest {};

// The home window's tab buttons and the page each shows.
struct Tab {
    const char* button;
    const char* page;
};
const Tab TABS[] = {{"storiesBtn", "storiesView"},
                    {"categoryBtn", "categoryView"},
                    {"novelsBtn", "novelsView"},
                    {"myBtn", "myView"}};

// Pages of the home window with something on the window; `where` names a node of each.
std::set<std::string> PagesShown(qmtest::AppDriver& app, std::string* where = nullptr) {
    std::set<std::string> shown;
    for (const auto& node : app.Nodes()) {
        const std::string path = node.value("path", "");
        for (const Tab& tab : TABS) {
            const std::string prefix = std::string("HomeView/") + tab.page + "/";
            if (path.rfind(prefix, 0) != 0) continue;
            const auto& r = node["rect"];
            const float x = r[0], y = r[1], w = r[2], h = r[3];
            if (w > 0 && h > 0 && x < 750 && y < 1204 && x + w > 0 && y + h > 96 &&
                node.value("alpha", 1.0) > 0.05) {
                if (where && !shown.count(tab.page)) *where += path + " " + r.dump() + "; ";
                shown.insert(tab.page);
            }
        }
    }
    return shown;
}

// What moves on the Stories page by itself: the banner carousel and the gift's countdown.
std::vector<PixelBox> MovingParts(qmtest::AppDriver& app) {
    std::vector<PixelBox> boxes;
    for (const auto& node : app.Nodes()) {
        const std::string name = node.value("name", "");
        if (name != "bannerList" && name != "dotList" && name != "crushIceGiftIcon") continue;
        const auto& r = node["rect"];
        boxes.push_back({static_cast<int>(r[0].get<float>()), static_cast<int>(r[1].get<float>()),
                         static_cast<int>(r[2].get<float>()) + 1, static_cast<int>(r[3].get<float>()) + 1});
    }
    return boxes;
}

TEST_F(FirstStart, first_start) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(ReachHome());
    std::vector<std::pair<std::string, std::string>> pictures;  // page, picture
    const std::string before = Snap("stories");
    std::vector<PixelBox> moving = MovingParts(*app);
    pictures.push_back({"storiesView", before});
    for (int i : {1, 2, 3, 0}) {
        const Tab& tab = TABS[i];
        ASSERT_TRUE(app->TapNamed(tab.button, "HomeView")) << app->LastError();
        ASSERT_TRUE(app->WaitIdle()) << app->LastError();
        app->Pause(0.5);
        const std::string page = tab.page;
        const std::string picture = Snap(page.substr(0, page.size() - 4));
        std::string where;
        EXPECT_EQ(PagesShown(*app, &where), std::set<std::string>{tab.page})
            << "after tapping " << tab.button << ": " << where;
        pictures.push_back({tab.page, picture});
    }
    for (size_t a = 0; a + 1 < pictures.size() - 1; ++a)
        for (size_t b = a + 1; b < pictures.size() - 1; ++b)
            EXPECT_GT(PictureDifference(pictures[a].second, pictures[b].second), 0.05)
                << pictures[a].first << " and " << pictures[b].first << " look the same";
    for (const PixelBox& box : MovingParts(*app)) moving.push_back(box);
    ASSERT_FALSE(moving.empty()) << "the banner carousel is on the Stories page";
    EXPECT_LT(PictureDifference(before, pictures.back().second, moving), 0.01)
        << "Stories after the round differs from Stories before it";
}

}  // namespace
}  // namespace journeys
