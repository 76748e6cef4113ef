// The generated sample content is complete and consistent: every file a
// chapter script or configuration names is in the packages, and together the
// stories use every feature the readers support.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <array>
#include <map>
#include <set>

#include "ServiceFixture.h"

namespace devservice::test {
namespace {

using nlohmann::json;
using Files = std::map<std::string, std::string>;

Files ReadZip(const std::filesystem::path& path) {
    Files files;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) return files;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        std::string bytes(st.size, '\0');
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        files[st.name] = bytes;
    }
    zip_close(archive);
    return files;
}

// Text form of a chat member as the readers read it: strings as they are, integers as decimal text.
std::string Text(const json& chat, const char* member) {
    if (!chat.contains(member)) return "";
    const json& v = chat[member];
    return v.is_string() ? v.get<std::string>()
                         : (v.is_number_integer() ? std::to_string(v.get<long long>()) : "?");
}

bool IsInteger(const json& chat, const char* member) {
    if (!chat.contains(member)) return false;
    const std::string t = Text(chat, member);
    return !t.empty() && t.find_first_not_of("-0123456789") == std::string::npos;
}

class SampleContentTest : public ServiceTest {
protected:
    void SetUp() override {}  // no service needed: the files are read directly
    void TearDown() override {}
    json Catalogue() const { return json::parse(ReadFile(ContentDir() / "catalogue.json")); }
    std::filesystem::path Package(const std::string& name) const {
        return ContentDir() / "files/packages" / name;
    }
};

// Width and height from a PNG's header; 0 x 0 for anything else.
std::pair<int, int> PngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    return {static_cast<int>(be(16)), static_cast<int>(be(20))};
}

TEST_F(SampleContentTest, BannersAreCatalogueContentInTheShapeOfTheAppsBannerBox) {
    const json catalogue = Catalogue();
    std::set<std::string> pictures;
    for (const auto& [type, list] : catalogue["banners"].items())
        for (const json& banner : list) {
            const std::string title = banner["title"];
            // Banners speak to readers, not to the developers of the local service.
            for (const char* word : {"sample", "Sample", "local service", "About the"})
                EXPECT_EQ(title.find(word), std::string::npos) << title;
            pictures.insert(banner["thumbnail"].get<std::string>());
        }
    for (const json& story : catalogue["stories"]) pictures.insert(story["bannerUrl"].get<std::string>());
    ASSERT_FALSE(pictures.empty());
    for (const std::string& url : pictures) {
        const auto [w, h] = PngSize(ReadFile(ContentDir() / url.substr(1)));
        ASSERT_GT(h, 0) << url;
        // 690 x 320: covering the box then crops nothing, so titles and emblems stay whole.
        EXPECT_EQ(w * 320, h * 690) << url << " is " << w << " x " << h;
    }
}

TEST_F(SampleContentTest, InteractiveStoryUsesEveryFeatureAndNamesOnlyFilesItShips) {
    Files files = ReadZip(Package("story_101_config.zip"));
    ASSERT_FALSE(files.empty());
    const json roles = json::parse(files.at("config/story_cfg_role.json"));
    const json bgm = json::parse(files.at("config/bgm_config.json"));
    const json sounds = json::parse(files.at("config/sound_config.json"));
    for (const auto& [id, file] : bgm.items())
        EXPECT_TRUE(files.count("audio/bgm/" + file.get<std::string>())) << id;
    for (const auto& [id, file] : sounds.items())
        EXPECT_TRUE(files.count("audio/sound/" + file.get<std::string>())) << id;

    std::set<int> types;
    std::set<std::string> efffects, distances, shocks, prices, lookPrices, goodsTypes;
    bool thought = false, timed = false, scored = false, gated = false, outfit = false, named = false;
    bool timedPaidAndFree = false;
    for (int chapter = 0; chapter < 3; ++chapter) {
        SCOPED_TRACE("chapter " + std::to_string(chapter));
        Files pkg = ReadZip(Package("story_101_chapter_" + std::to_string(chapter) + ".zip"));
        files.insert(pkg.begin(), pkg.end());  // a chapter may use backgrounds of earlier ones
        const std::string nn = "0" + std::to_string(chapter);
        const json chats = json::parse(files.at("data/cp_chat_" + nn + ".json"));
        const json selects = json::parse(files.at("data/cp_select_" + nn + ".json"));
        ASSERT_FALSE(chats.empty());
        for (const auto& [id, chat] : chats.items()) {
            SCOPED_TRACE("chat " + id);
            for (const char* required : {"chat_type", "select_id", "scene_bg_around", "scene_bg_motion"})
                EXPECT_TRUE(IsInteger(chat, required)) << required;
            const int type = std::stoi(Text(chat, "chat_type"));
            types.insert(type);
            const std::string next = Text(chat, "next_id");
            if (!next.empty()) {
                EXPECT_TRUE(chats.contains(next)) << "next_id " << next;
            }
            const std::string select = Text(chat, "select_id");
            if (select != "0") {
                ASSERT_TRUE(selects.contains(select)) << "select_id " << select;
                std::set<bool> paid;
                for (const auto& [key, option] : selects[select].items())
                    paid.insert(!Text(option, "price").empty());
                const std::string limit = Text(chat, "limit_time_chat");
                timedPaidAndFree |= (limit == "True" || limit == "true") && paid.size() == 2;
                for (const auto& [key, option] : selects[select].items()) {
                    const std::string optionNext = Text(option, "next_id");
                    if (!optionNext.empty()) {
                        EXPECT_TRUE(chats.contains(optionNext)) << "option " << key;
                    }
                    (type == 3 ? lookPrices : prices).insert(Text(option, "price"));
                    if (type == 3) goodsTypes.insert(Text(option, "goodstype"));
                    if (!Text(option, "sound_id").empty()) {
                        EXPECT_TRUE(sounds.contains(Text(option, "sound_id")));
                    }
                }
            }
            const std::string bg = Text(chat, "scene_bg_id");
            if (!bg.empty()) {
                EXPECT_TRUE(files.count("images/bg/" + bg + ".jpg")) << bg;
            }
            if (!Text(chat, "bgm_id").empty()) {
                EXPECT_TRUE(bgm.contains(Text(chat, "bgm_id")));
            }
            if (!Text(chat, "sound_id").empty()) {
                EXPECT_TRUE(sounds.contains(Text(chat, "sound_id")));
            }
            const std::string role = Text(chat, "role_id");
            if (!role.empty()) {
                ASSERT_TRUE(roles.contains(role)) << role;
                const json& r = roles[role];
                const bool many = r["multiple_skin"] == "1";
                const std::vector<std::string> skins =
                    many ? std::vector<std::string>{"1", "2", "3"}
                         : std::vector<std::string>{r["body"].get<std::string>().substr(
                               r["body"].get<std::string>().rfind('_') + 1)};
                const std::string face = Text(chat, "face_id").empty() ? "neutral" : Text(chat, "face_id");
                const std::string dir = "images/role/" + role + "/";
                for (const std::string& skin : skins)
                    EXPECT_TRUE(files.count(dir + "face/" + face + "_" + skin + ".png")) << face;
                if (!many) {
                    EXPECT_TRUE(files.count(dir + "body/" + r["body"].get<std::string>() + ".png"));
                    EXPECT_TRUE(files.count(dir + "hair/" + r["hair"].get<std::string>() + ".png"));
                    EXPECT_TRUE(files.count(dir + "cloth/" + r["cloth"].get<std::string>() + ".png"));
                }
                const std::string cloth = Text(chat, "cloth_id");
                if (!cloth.empty()) {
                    outfit = true;
                    // Three "_" fields name the image in full; otherwise the skin is appended.
                    const bool full = std::count(cloth.begin(), cloth.end(), '_') >= 2;
                    EXPECT_TRUE(
                        files.count(dir + "cloth/" + (full ? cloth : cloth + "_" + skins[0]) + ".png"))
                        << cloth;
                }
            }
            thought |= Text(chat, "mind") == "1";
            timed |= Text(chat, "limit_time_chat") == "True" || Text(chat, "limit_time_chat") == "true";
            scored |= !Text(chat, "score").empty();
            gated |= !Text(chat, "score_range").empty();
            named |= Text(chat, "content").find("[1110001]") != std::string::npos;
            efffects.insert(Text(chat, "scene_effect").empty() ? "0" : Text(chat, "scene_effect"));
            distances.insert(Text(chat, "scene_chat_distance").empty() ? "0"
                                                                       : Text(chat, "scene_chat_distance"));
            if (!Text(chat, "shock_duration").empty()) shocks.insert(Text(chat, "shock_duration"));
        }
    }
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(efffects, (std::set<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(distances, (std::set<std::string>{"0", "1"}));
    EXPECT_TRUE(shocks.count("1") && shocks.count("2") && shocks.count("3"));
    EXPECT_TRUE(prices.count("")) << "a free choice";
    EXPECT_GT(prices.size(), 1u) << "a paid choice";
    EXPECT_TRUE(lookPrices.count("") && lookPrices.count("0") && lookPrices.size() > 2)
        << "free, ad and paid looks";
    EXPECT_EQ(goodsTypes, (std::set<std::string>{"body", "hair", "cloth"}));
    EXPECT_TRUE(thought && timed && scored && gated && outfit && named);
    EXPECT_TRUE(timedPaidAndFree) << "a timed choice with a paid and a free option";

    // Every look and wardrobe offer of the leading role exists for every skin.
    const json cloak = json::parse(files.at("config/cloakroom_config.json"));
    std::set<std::string> cloakPrices;
    for (const auto& [chapter, offers] : cloak.items()) {
        for (const auto& offer : offers) {
            if (offer["role_id"] != "1110001") continue;
            cloakPrices.insert(offer["price"]);
            for (const char* skin : {"1", "2", "3"})
                EXPECT_TRUE(files.count("images/role/1110001/" + offer["goodstype"].get<std::string>() + "/" +
                                        offer["goodsid"].get<std::string>() + "_" + skin + ".png"));
        }
    }
    EXPECT_TRUE(cloakPrices.count("") && cloakPrices.count("0") && cloakPrices.size() > 2)
        << "free, ad and diamond offers";
    for (const auto& [name, bytes] : files) {
        if (name.ends_with(".png")) {
            EXPECT_EQ(bytes.substr(1, 3), "PNG") << name;
        }
        if (name.ends_with(".jpg")) {
            EXPECT_EQ(bytes.substr(0, 2), "\xff\xd8") << name;
        }
        if (name.ends_with(".wav")) {
            EXPECT_EQ(bytes.substr(0, 4) + bytes.substr(8, 4), "RIFFWAVE") << name;
        }
    }
}

// The achievement pictures are badges (a gold rim around the activity's
// symbol), not a letter in a circle; two achievements of one kind share the symbol.
TEST_F(SampleContentTest, AchievementIconsAreGoldRimmedBadgesWithTheirKindsSymbol) {
    const json list = Catalogue()["achievements"];
    ASSERT_GE(list.size(), 5u);
    auto pixel = [](SDL_Surface* s, int x, int y) {
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    std::map<int, std::array<int, 4>> symbolOfKind;
    for (const json& a : list) {
        const std::string url = a["iconUrl"];
        SDL_Surface* loaded = IMG_Load((ContentDir() / url.substr(1)).c_str());
        ASSERT_NE(loaded, nullptr) << url;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, 128);
        EXPECT_EQ(pixel(s, 2, 2)[3], 0) << url << ": transparent corners";
        // The rim, left and right of the disc.
        for (int x : {17, 111}) {
            const auto rim = pixel(s, x, 56);
            EXPECT_TRUE(rim[0] > 180 && rim[1] > 110 && rim[2] < 110 && rim[3] == 255)
                << url << " at " << x << ": " << rim[0] << "," << rim[1] << "," << rim[2];
        }
        const int kind = a["achType"];
        const auto symbol = pixel(s, 50, 52);
        if (symbolOfKind.count(kind)) {
            EXPECT_EQ(symbolOfKind[kind][0] > 240, symbol[0] > 240) << url << " shares its kind's symbol";
        }
        symbolOfKind[kind] = symbol;
        SDL_FreeSurface(s);
    }
    EXPECT_GE(symbolOfKind.size(), 5u) << "one badge per counted activity";
}

TEST_F(SampleContentTest, ChatStoryHasTwoChaptersWithItsRolesAndSounds) {
    Files files = ReadZip(Package("chat_201.zip"));
    const json roles = json::parse(files.at("config/story_cfg_role.json"));
    for (const char* nn : {"00", "01"}) {
        SCOPED_TRACE(nn);
        const json chats = json::parse(files.at(std::string("data/cp_chat_") + nn + ".json"));
        const json selects = json::parse(files.at(std::string("data/cp_select_") + nn + ".json"));
        EXPECT_FALSE(selects.empty()) << "each chapter has a choice";
        for (const auto& [id, chat] : chats.items()) {
            const std::string role = Text(chat, "role_id");
            if (!role.empty()) {
                EXPECT_TRUE(roles.contains(role)) << id;
            }
        }
    }
    EXPECT_FALSE(files.count("data/cp_chat_02.json"));
    EXPECT_TRUE(files.count("audio/bgm/night.wav"));
}

TEST_F(SampleContentTest, TextStoryHasThreeListPagesAndSomeLockedChapters) {
    const json catalogue = Catalogue();
    const json& chapters = catalogue["textChapters"]["301"];
    EXPECT_GT(chapters.size(), 100u);
    EXPECT_LE(chapters.size(), 150u) << "three pages of 50";
    int locked = 0;
    for (const auto& c : chapters) {
        locked += c["vip"].get<int>() != 0;
        const std::string url = c["contentUrl"];
        EXPECT_TRUE(std::filesystem::exists(ContentDir() / url.substr(1))) << url;
    }
    EXPECT_GT(locked, 0);
    EXPECT_LT(locked, 10);
    for (const auto& s : catalogue["stories"]) {
        if (s["novelType"] == 1) {
            EXPECT_EQ(s["latestChapter"], chapters.size()) << s["id"];
        }
    }
}

}  // namespace
}  // namespace devservice::test
