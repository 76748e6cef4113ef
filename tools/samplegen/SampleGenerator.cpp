#include "SampleGenerator.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "Art.h"
#include "SampleStories.h"

namespace samplegen {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr int INTERACTIVE_ID = 101;
constexpr int CHAT_ID = 201;
constexpr int TEXT_ID = 301;
constexpr int TEXT_CHAPTERS = 120;

struct Entry {
    int id;
    std::string title;
    std::string category;
    int novelType;  // 0 interactive, 1 text, 2 chat
    std::string introduction;
    std::string updateTime = "";
    int isNew = 0;
    int isNewChapter = 0;
    int weight = 10;
    int newUserFree = 0;
    int freeWindow = 0;  // seconds; the service opens the window when it starts
    int ticketCount = 0;
    int diamondCount = 0;
    int voteNum = 0;
    int shareNum = 0;
};

// The story users can only wish for: announced, nothing to read yet.
constexpr int WISH_ID = 109;

std::vector<Entry> Entries() {
    std::vector<Entry> e = {
        {INTERACTIVE_ID, "The Lantern Keeper", "Mystery,Romance", 0,
         "A new keeper arrives on Quillmoor Island, where the lighthouse has been dark for nine nights.",
         "Monday,Thursday", 0, 1, 1, 0, 0, 0, 0, 128, 31},
        {102, "Tidewater Vows", "Romance", 0, "A wedding on the shore, and a guest nobody invited.", "Daily",
         1, 0, 2},
        {103, "The Salt Crown", "Fantasy", 0, "The sea chose a queen. The court did not.", "Tuesday", 0, 1,
         3},
        {104, "Ashes of Harrow Hill", "Mystery,Drama", 0, "The fire took the manor; the letters survived.",
         "", 0, 0, 4, 0, 3 * 86400},
        {105, "Nightshift at Ember Street", "Drama", 0, "Twelve hours, one diner, too many secrets.", "", 0,
         0, 5, 0, 2 * 86400},
        {106, "A Duke for Winter", "Romance", 0, "A marriage of convenience turns inconvenient.", "", 0, 0, 6,
         3600},
        {107, "Signal Fire", "Fantasy", 0,
         "Every hilltop fire is burning and no army has answered. The valley's last watch is you.", "Friday",
         0, 0, 7},
        {108, "The Glass Orchard", "Fantasy,Romance", 0,
         "Fruit that shows the future, and a gardener who won't look.", "", 1, 0, 8},
        {109, "Second Chance Cove", "Romance", 0,
         "You left the cove at eighteen. Now the cove wants you back.", "", 0, 0, 9},
        {110, "Wolves of Dunmere", "Fantasy", 0, "The pack needs an heir. You need to stay human.", "", 0, 0,
         10},
        {111, "Paper Hearts", "Romance,Drama", 0, "A stationery shop, a rival shop across the road.", "", 0,
         0, 11},
        {112, "The Last Ferry", "Mystery", 0, "Seven passengers board. Six arrive.", "Wednesday, Saturday", 0,
         1, 12},
        {113, "Starlit Academy", "Fantasy,Drama", 0, "Enrolment is free. Leaving is not.", "", 0, 0, 13},
        {114, "Heir to the Tempest", "Fantasy", 0, "The storm follows you. Maybe it's family.", "", 0, 0, 14},
        {115, "Moonrise Manor", "Mystery,Romance", 0, "The new housekeeper hears the piano at night.", "", 0,
         0, 15},
        {CHAT_ID, "Midnight Group Chat", "Chat,Mystery", 2, "The power is out and the group chat is awake.",
         "", 1, 0, 1, 0, 0, 0, 0, 64, 12},
        {202, "Roommates", "Chat,Drama", 2, "Four names on one lease.", "", 0, 0, 2},
        {203, "Lost Signal", "Chat,Mystery", 2, "Messages from a phone that was switched off last year.", "",
         0, 0, 3},
        {204, "Group Project", "Chat,Romance", 2, "Due Friday. Feelings, unfortunately, due sooner.", "", 0,
         0, 4},
        {TEXT_ID, "The Cartographer's Daughter", "Adventure,Drama", 1,
         "Elin finishes her father's last map, one chapter of coastline at a time.", "Daily", 0, 1, 1, 0, 0,
         1, 0, 40, 5},
        {302, "Letters from the Lighthouse", "Adventure", 1, "The same coast, seen from the tower.", "", 0, 0,
         2, 0, 0, 0, 5},
        {303, "Winter Ledger", "Drama", 1, "A bookkeeper, a missing sum, a long winter.", "", 0, 0, 3, 0, 0,
         1, 0},
    };
    return e;
}

bool WriteFile(const fs::path& path, const std::string& bytes, std::string* error) {
    fs::create_directories(path.parent_path());
    const fs::path temp = path.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            if (error) *error = "cannot write " + temp.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        if (error) *error = "cannot rename " + temp.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// "Mystery,Romance" -> "Mystery / Romance" for banner subtitles.
std::string Tags(std::string category) {
    for (size_t at = category.find(','); at != std::string::npos; at = category.find(',', at + 3))
        category.replace(at, 1, " / ");
    return category;
}

Emblem EmblemFor(int novelType) {
    return novelType == 2 ? Emblem::Bubbles : (novelType == 1 ? Emblem::Book : Emblem::Lighthouse);
}

}  // namespace

bool GenerateSampleContent(const std::string& contentDir, std::string* error) {
    struct FontRelease {
        ~FontRelease() { ReleaseFonts(); }
    } fontRelease;
    const fs::path root(contentDir);
    const fs::path files = root / "files";
    std::error_code ec;
    fs::create_directories(files, ec);
    if (ec) {
        if (error) *error = "cannot create " + files.string() + ": " + ec.message();
        return false;
    }
    fs::remove(root / CATALOGUE_FILE, ec);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

    InteractiveStoryFiles interactive;
    ChatStoryFiles chat;
    TextStoryFiles text;
    if (!WriteInteractiveStory(files.string(), INTERACTIVE_ID, interactive, error)) return false;
    if (!WriteChatStory(files.string(), CHAT_ID, chat, error)) return false;
    if (!WriteTextStory(files.string(), TEXT_ID, TEXT_CHAPTERS, text, error)) return false;

    json stories = json::array();
    for (const Entry& e : Entries()) {
        const std::string id = std::to_string(e.id);
        const std::string cover = "/files/covers/" + id + ".png";
        const std::string backdrop = "/files/backdrops/" + id + ".jpg";
        const std::string banner = "/files/banners/story_" + id + ".png";
        const std::string tag = e.category.substr(0, e.category.find(','));
        if (!WriteFile(files / "covers" / (id + ".png"),
                       Art::Cover(e.title, tag, EmblemFor(e.novelType), e.id), error) ||
            !WriteFile(files / "backdrops" / (id + ".jpg"),
                       Art::Backdrop(e.title, EmblemFor(e.novelType), e.id), error) ||
            !WriteFile(files / "banners" / ("story_" + id + ".png"),
                       Art::Banner(e.title, Tags(e.category), EmblemFor(e.novelType), e.id), error))
            return false;
        json s = {
            {"id", e.id},
            {"title", e.title},
            {"iconUrl", cover},
            {"category", e.category},
            {"isEnd", 0},
            {"updateTime", e.updateTime},
            {"novelVersion", 1},
            {"bgUrl", backdrop},
            {"bannerUrl", banner},
            {"introduction", e.introduction},
            {"voteNum", e.voteNum},
            {"shareNum", e.shareNum},
            {"novelType", e.novelType},
            {"ticketCount", e.ticketCount},
            {"diamondCount", e.diamondCount},
            {"isNew", e.isNew},
            {"isNewChapter", e.isNewChapter},
            {"weight", e.weight},
            {"newUserFree", e.newUserFree},
            // The Salt Crown offers a day pass.
            {"dayPass", e.id == 103 ? 1 : 0},
            {"categoryType", 1},
            {"overTurn", 1},
            {"x_freeWindow", e.freeWindow},
        };
        if (e.id == WISH_ID) {
            // Wished for: no chapter yet, no packages.
            s["chapter"] = json::array();
            s["latestChapter"] = 0;
        } else if (e.novelType == 0) {
            json chapters = json::array();
            for (const ChapterPackage& c : interactive.chapters)
                chapters.push_back({{"chapterNum", c.chapterNum},
                                    {"url", c.url},
                                    {"content", c.content},
                                    {"isLock", c.isLock}});
            s["chapter"] = chapters;
            s["dataUrl"] = interactive.dataUrl;
            s["latestChapter"] = interactive.latestChapter;
        } else if (e.novelType == 2) {
            s["chapter"] = json::array();
            s["resUrl"] = chat.resUrl;
            s["latestChapter"] = chat.latestChapter;
        } else {
            s["chapter"] = json::array();
            s["latestChapter"] = TEXT_CHAPTERS;
            s["x_textSource"] = TEXT_ID;
        }
        stories.push_back(s);
    }

    json textChapters = json::array();
    for (const TextChapter& c : text.chapters)
        textChapters.push_back({{"chapterId", c.chapterId},
                                {"index", c.index},
                                {"title", c.title},
                                {"contentUrl", c.contentUrl},
                                {"vip", c.vip}});

    json sections = json::array({
        {{"name", "Popular"}, {"showType", 1}, {"icon", ""}, {"stories", {101, 102, 103, 107, 108, 110}}},
        {{"name", "Wish List"}, {"showType", 2}, {"icon", ""}, {"stories", {109, 111, 112, 113}}},
        {{"name", "Top Rank"},
         {"showType", 3},
         {"icon", ""},
         {"stories", {101, 105, 102, 106, 110, 114, 115}}},
        {{"name", "Weekly Updates"}, {"showType", 4}, {"icon", ""}, {"stories", {101, 102, 103, 107, 112}}},
        {{"name", "Limited Free"}, {"showType", 5}, {"icon", ""}, {"stories", {104, 105, 106}}},
        {{"name", "For You"}, {"showType", 6}, {"icon", ""}, {"stories", {108, 113, 114, 115}}},
        {{"name", "Chat Stories"}, {"showType", 7}, {"icon", ""}, {"stories", {201, 202, 203, 204}}},
    });
    json all = json::array();
    for (const Entry& e : Entries()) all.push_back(e.id);
    auto tagged = [](const std::string& word) {
        json ids = json::array();
        for (const Entry& e : Entries())
            if (e.category.find(word) != std::string::npos) ids.push_back(e.id);
        return ids;
    };
    json categories = json::array({
        {{"category", "All"}, {"showType", 1}, {"stories", all}},
        {{"category", "Romance"}, {"showType", 1}, {"stories", tagged("Romance")}},
        {{"category", "Mystery"}, {"showType", 1}, {"stories", tagged("Mystery")}},
        {{"category", "Fantasy"}, {"showType", 1}, {"stories", tagged("Fantasy")}},
        {{"category", "Drama"}, {"showType", 1}, {"stories", tagged("Drama")}},
        {{"category", "Chat"}, {"showType", 7}, {"stories", tagged("Chat")}},
    });

    if (!WriteFile(files / "banners" / "store.png",
                   Art::Banner("Diamond Week", "Bigger packs in the store", Emblem::Book, 7), error) ||
        !WriteFile(files / "banners" / "coast.png",
                   Art::Banner("Lighthouse Season", "Three stories from the coast", Emblem::Lighthouse, 9),
                   error) ||
        !WriteFile(files / "pages" / "coast.html",
                   Art::Page("Lighthouse Season",
                             "The Lantern Keeper, Letters from the Lighthouse and Tidewater Vows: three "
                             "stories of one stormy coast, its keepers and its guests."),
                   error))
        return false;
    json banners = {
        {"1", json::array({{{"id", 1},
                            {"title", "The Lantern Keeper"},
                            {"jumpCategory", 1},
                            {"ext", "101"},
                            {"thumbnail", "/files/banners/story_101.png"}},
                           {{"id", 2},
                            {"title", "Diamond Week"},
                            {"jumpCategory", 2},
                            {"ext", ""},
                            {"thumbnail", "/files/banners/store.png"}},
                           {{"id", 3},
                            {"title", "Lighthouse Season"},
                            {"jumpCategory", 3},
                            {"ext", "/files/pages/coast.html"},
                            {"thumbnail", "/files/banners/coast.png"}}})},
        {"2", json::array({{{"id", 4},
                            {"title", "The Cartographer's Daughter"},
                            {"jumpCategory", 1},
                            {"ext", "301"},
                            {"thumbnail", "/files/banners/story_301.png"}},
                           {{"id", 5},
                            {"title", "Midnight Group Chat"},
                            {"jumpCategory", 1},
                            {"ext", "201"},
                            {"thumbnail", "/files/banners/story_201.png"}}})},
    };

    json days = json::array();
    // Days 1 to 6 give one currency each (their cell shows a single sum), day 7 both.
    const int dayDiamonds[] = {5, 0, 10, 0, 15, 0, 20};
    const int dayTickets[] = {0, 1, 0, 2, 0, 2, 2};
    for (int d = 0; d < 7; ++d) {
        const std::string icon = "/files/icons/checkin_" + std::to_string(d + 1) + ".png";
        if (!WriteFile(files / "icons" / ("checkin_" + std::to_string(d + 1) + ".png"),
                       Art::Icon(std::to_string(d + 1), 20 + d), error))
            return false;
        days.push_back(
            {{"imageUrl", icon}, {"diamondCount", dayDiamonds[d]}, {"ticketCount", dayTickets[d]}});
    }
    json milestones = json::array();
    const int streakDays[] = {3, 7, 14, 28};
    for (int m = 0; m < 4; ++m) {
        milestones.push_back({{"imageUrl", "/files/icons/checkin_7.png"},
                              {"diamondCount", 10 * (m + 1)},
                              {"ticketCount", m + 1},
                              {"day", streakDays[m]}});
    }

    struct Ach {
        int id;
        std::string name;
        int type;
        std::vector<int> conditions;
    };
    const std::vector<Ach> achs = {{1, "Page Turner", 1, {1, 5, 10}},      {2, "Big Spender", 2, {1, 3, 10}},
                                   {3, "Binge Reader", 3, {3, 10}},        {4, "Patron", 4, {100, 500}},
                                   {5, "Ticket Collector", 5, {1, 5, 20}}, {6, "Bookworm", 1, {20, 50}}};
    json achievements = json::array();
    for (const Ach& a : achs) {
        const std::string icon = "ach_" + std::to_string(a.id) + ".png";
        // The badge shows the activity the achievement counts (its type 1 … 5).
        const Badge badges[] = {Badge::Book, Badge::Gem, Badge::Clock, Badge::Coins, Badge::Ticket};
        const Badge badge = badges[std::clamp(a.type, 1, 5) - 1];
        if (!WriteFile(files / "icons" / icon, Art::AchievementBadge(badge, a.id), error)) return false;
        json stages = json::array();
        for (size_t i = 0; i < a.conditions.size(); ++i) {
            stages.push_back({{"condition", a.conditions[i]},
                              {"content", a.name + ": reach " + std::to_string(a.conditions[i])},
                              {"diamondCount", 5 * static_cast<int>(i + 1)},
                              {"ticketCount", static_cast<int>(i)}});
        }
        achievements.push_back({{"id", a.id},
                                {"name", a.name},
                                {"introduction", "Stage by stage."},
                                {"iconUrl", "/files/icons/" + icon},
                                {"achType", a.type},
                                {"stage", stages}});
    }

    json catalogue = {
        {"stories", stories},
        {"textChapters", {{std::to_string(TEXT_ID), textChapters}}},
        {"home", {{"sections", sections}, {"recommend", {INTERACTIVE_ID}}, {"setting", {{"chatnovel", 1}}}}},
        {"categories", categories},
        {"banners", banners},
        {"textNovelList", {301, 302, 303}},
        {"chatNovelList", {201, 202, 203, 204}},
        {"checkin", {{"missionUpdateTime", 1}, {"mission", days}, {"continuousMission", milestones}}},
        {"achievements", achievements},
    };
    // The catalogue is written last: its presence marks the folder as complete.
    return WriteFile(root / CATALOGUE_FILE, catalogue.dump(1), error);
}

}  // namespace samplegen
