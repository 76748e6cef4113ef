// Characters of a story: records from the role file, skins and image paths,
// names and name rules, role references, and forgetting chosen looks.
#include <gtest/gtest.h>

#include "StoryTestSupport.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChatNovelMgr.h"
#include "story/NovelMgr.h"
#include "story/RoleMgr.h"

namespace {

using storytest::Json;

// The records differ in the shape of their look. 1110001 is read by its stored choices, 1110002 by
// its configured fields, 1110003 has a body without underscores, 1110004 has a name that is itself
// a reference, and 1110005 is a bare text where a record would stand.
const Json ROLES = {
    {"1110001",
     {{"name", "Wren"},
      {"body", "b_01_2"},
      {"cloth", "coat"},
      {"hair", "bob"},
      {"multiple_skin", "1"},
      {"gender", "female"}}},
    {"1110002",
     {{"name", "Orrin"}, {"body", "b_02_3"}, {"cloth", "c_02_3"}, {"hair", "h_02"}, {"gender", "male"}}},
    {"1110003", {{"name", "Mara"}, {"body", "b03"}, {"cloth", "dress"}, {"hair", "long"}}},
    {"1110004", {{"name", "[1110002]"}, {"body", "b_04_1"}}},
    {"1110005", ""},
};

class RoleMgrTest : public storytest::StoryTest {
protected:
    // The story must be switched before InitRoleConfig, which reads the role file of the story
    // that is current. The manager is a singleton that outlives a test, so loading here also
    // replaces the roles an earlier test left in it.
    void SetUp() override {
        StoryTest::SetUp();
        dir = StoryDir("novel_5", {{"config/story_cfg_role.json", ROLES.dump()}});
        NovelMgr::Inst().SwitchNovel(storytest::MakeNovel(5), dir);
        roles.InitRoleConfig();
        ASSERT_TRUE(roles.GetRoleConfig());
    }
    // Writes a choice straight into storage under story 5, the id SetUp switches to. With another
    // id here the manager would look under different keys and find no choice.
    static void Choose(const std::string& roleId, const std::string& key, const std::string& value) {
        LocalStorage::SetString(LocalStorageKeys::GetRoleResKey(5, roleId, key), value);
    }
    std::string Role(const std::string& roleId) const { return dir + "/images/role/" + roleId; }

    RoleMgr& roles = RoleMgr::Inst();
    std::string dir;
};

TEST_F(RoleMgrTest, RecordsComeFromTheRoleFileAndNamesFromTheUserFirst) {
    // The id is the key of the record in the file, not a field inside it.
    auto orrin = roles.GetRoleConfigById("1110002");
    ASSERT_TRUE(orrin);
    EXPECT_EQ(orrin->name, "Orrin");
    EXPECT_EQ(orrin->cloth, "c_02_3");
    EXPECT_TRUE(RoleMgr::IsMale(*orrin));
    // Mara has no gender field, so a missing gender counts as not male.
    EXPECT_FALSE(RoleMgr::IsMale(*roles.GetRoleConfigById("1110003")));
    EXPECT_FALSE(roles.GetRoleConfigById("1110005")) << "an empty entry counts as none";
    EXPECT_FALSE(roles.GetRoleConfigById("42"));
    EXPECT_EQ(roles.GetRoleName("1110001"), "Wren");
    // The name is stored under the key the manager itself builds, and from then on it comes before
    // the "Wren" of the file.
    LocalStorage::SetString(roles.GetRoleNameKey("1110001"), "Ada");
    EXPECT_EQ(roles.GetRoleNameKey("1110001"), "novel_5_role_1110001_name");
    EXPECT_EQ(roles.GetRoleName("1110001"), "Ada");
    EXPECT_EQ(roles.GetRoleName("42"), "");
    EXPECT_TRUE(RoleMgr::IsLeftRole("1110001"));
    EXPECT_FALSE(RoleMgr::IsLeftRole("1110002"));
}

TEST_F(RoleMgrTest, TheSkinIsTheThirdFieldOfTheBodyAndPathsApplyIt) {
    // These are copies taken before any choice is stored. The later expectations still see the
    // choices, so the path methods must look them up in storage by role id at the time of the
    // call.
    const NovelRole lead = *roles.GetRoleConfigById("1110001");
    const NovelRole orrin = *roles.GetRoleConfigById("1110002");
    const NovelRole mara = *roles.GetRoleConfigById("1110003");
    // A role whose look the user chooses, before any choice.
    EXPECT_EQ(roles.GetRoleSkinStyle("1110001", lead), "");
    // Without a choice both the look's name and its skin are empty, but the underscore that joins
    // them stays: "smile" gives "smile_", and an empty hair gives just "_".
    EXPECT_EQ(roles.GetFacePath("1110001", lead, "smile"), Role("1110001") + "/face/smile_");
    EXPECT_EQ(roles.GetHairPath("1110001", lead), Role("1110001") + "/hair/_");
    EXPECT_EQ(roles.GetClothPath("1110001", lead, ""), Role("1110001") + "/cloth/_");
    // Split at underscores, "b_01_3" is b, 01 and 3, so the skin becomes 3. The configured
    // "b_01_2" would have given 2, which tells the two sources apart below.
    Choose("1110001", "body", "b_01_3");
    Choose("1110001", "hair", "long");
    Choose("1110001", "cloth", "gown");

    // The paths are computed while the table is built, so it has to stand after the three choices
    // above. The loop at the end only compares finished strings.
    struct Case {
        const char* name;
        std::string got;
        std::string want;
    } cases[] = {
        {"chosen skin", roles.GetRoleSkinStyle("1110001", lead), "3"},
        {"chosen body", roles.GetBodyPath("1110001", lead), Role("1110001") + "/body/b_01_3"},
        {"face with chosen skin", roles.GetFacePath("1110001", lead, "smile"),
         Role("1110001") + "/face/smile_3"},
        {"chosen hair", roles.GetHairPath("1110001", lead), Role("1110001") + "/hair/long_3"},
        {"chosen cloth", roles.GetClothPath("1110001", lead, ""), Role("1110001") + "/cloth/gown_3"},
        {"the chat's cloth wins", roles.GetClothPath("1110001", lead, "raincoat"),
         Role("1110001") + "/cloth/raincoat_3"},
        {"configured skin", roles.GetRoleSkinStyle("1110002", orrin), "3"},
        {"configured body", roles.GetBodyPath("1110002", orrin), Role("1110002") + "/body/b_02_3"},
        {"configured cloth", roles.GetClothPath("1110002", orrin, ""), Role("1110002") + "/cloth/c_02_3"},
        {"configured hair", roles.GetHairPath("1110002", orrin), Role("1110002") + "/hair/h_02"},
        {"a full cloth name", roles.GetClothPath("1110002", orrin, "c_09_1"),
         Role("1110002") + "/cloth/c_09_1"},
        {"a one-field cloth gets the skin", roles.GetClothPath("1110002", orrin, "raincoat"),
         Role("1110002") + "/cloth/raincoat_3"},
        {"a body of one field has no skin", roles.GetRoleSkinStyle("1110003", mara), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST_F(RoleMgrTest, NamesThatWouldLeaveTheirFolderGiveNoPath) {
    const NovelRole lead = *roles.GetRoleConfigById("1110001");
    const NovelRole orrin = *roles.GetRoleConfigById("1110002");
    // Gives the lead role a proper skin, so that the face case below comes out empty because of
    // its own name and not for want of a look.
    Choose("1110001", "body", "b_01_2");
    // The two cloth names take different routes: "a/b_c_d" has three fields and is used as a full
    // name, while "a\b" has one field and would get the skin added. Both must be refused,
    // whichever separator they carry.
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"role id", roles.GetRoleResDir("../1110001")},
        {"face", roles.GetFacePath("1110001", lead, "../../secret")},
        {"chat cloth", roles.GetClothPath("1110002", orrin, "a/b_c_d")},
        {"backslash", roles.GetClothPath("1110002", orrin, "a\\b")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.path, "") << c.name;
    // A stored choice is held to the same rule as a name from the script, since it reaches the
    // same path.
    Choose("1110001", "hair", "../x");
    EXPECT_EQ(roles.GetHairPath("1110001", lead), "") << "a restored choice";
    // Here the third field, the one used as the skin, is "..", and the body path is refused as a
    // whole.
    Choose("1110001", "body", "b_01_..");
    EXPECT_EQ(roles.GetBodyPath("1110001", lead), "");
    EXPECT_TRUE(env.Log().Contains(engine::LogLevel::Warning, "would leave"));
}

TEST_F(RoleMgrTest, ReferencesAreDigitsInBracketsReplacedOnce) {
    // The user's own name must also be the one shown in running text, so the first case expects
    // Ada and not Wren.
    LocalStorage::SetString(roles.GetRoleNameKey("1110001"), "Ada");
    // An unknown id such as [42] is replaced by nothing, while brackets without digits or without
    // their partner stay as written. [1110004] becomes the text "[1110002]", which is not looked
    // at again; a second pass would turn it into Orrin.
    const std::pair<const char*, const char*> cases[] = {
        {"So this is [1110001], and [1110001] again.", "So this is Ada, and Ada again."},
        {"[1110002] meets [1110003]", "Orrin meets Mara"},
        {"Nobody: [42].", "Nobody: ."},
        {"Kept: [] and 5] and [x1] and [12", "Kept: [] and 5] and [x1] and [12"},
        {"[1110004] is named after someone", "[1110002] is named after someone"},
        {"", ""},
    };
    for (const auto& [content, shown] : cases)
        EXPECT_EQ(roles.FormatContentWithRoleName(content), shown) << content;
}

TEST_F(RoleMgrTest, NameRulesAllowLettersDigitsAndUnderscoresAndRefuseRoleNames) {
    // The second value tells whether the name is refused. An empty name is refused, and so is a
    // letter outside ASCII, as in Zoë.
    const std::pair<const char*, bool> special[] = {{"Ada_2", false},  {"ADA", false}, {"", true},
                                                    {"Ada Lee", true}, {"Ad@", true},  {"Zoë", true}};
    for (const auto& [name, refused] : special)
        EXPECT_EQ(RoleMgr::IsNameContainSpecialChar(name), refused) << name;
    // The comparison ignores case in both directions: "orrin" clashes with Orrin, and "MARA" with
    // Mara.
    EXPECT_TRUE(roles.isInvalidName("orrin"));
    EXPECT_TRUE(roles.isInvalidName("MARA"));
    EXPECT_FALSE(roles.isInvalidName("Ada"));
}

TEST_F(RoleMgrTest, ForgettingLooksTouchesOnlyRolesWhoseLookIsChosen) {
    // Both roles get the same four keys but different values, so a value that survives shows whose
    // it was.
    for (const char* key : {"body", "hair", "cloth", "face"}) {
        Choose("1110001", key, "x");
        Choose("1110002", key, "y");
    }
    LocalStorage::SetString(roles.GetRoleNameKey("1110001"), "Ada");
    LocalStorage::SetString(roles.GetRoleNameKey("1110002"), "Bo");
    // Only 1110001 has multiple_skin set to "1". Its looks and its chosen name go, so the name of
    // the file returns, while 1110002 keeps what was stored for it.
    roles.ResetRoleConfigToDB();
    for (const char* key : {"body", "hair", "cloth", "face"}) {
        EXPECT_EQ(LocalStorage::GetString(roles.GetRoleResKey("1110001", key)), "") << key;
        EXPECT_EQ(LocalStorage::GetString(roles.GetRoleResKey("1110002", key)), "y") << key;
    }
    EXPECT_EQ(roles.GetRoleName("1110001"), "Wren");
    EXPECT_EQ(roles.GetRoleName("1110002"), "Bo");
}

TEST_F(RoleMgrTest, AStoryWithoutARoleFileKeepsNoRolesOfTheLastOne) {
    // This directory holds no files at all, so loading has to drop the five records of story 5
    // instead of keeping them when it finds nothing to read.
    NovelMgr::Inst().SwitchNovel(storytest::MakeNovel(6), StoryDir("novel_6"));
    roles.InitRoleConfig();
    EXPECT_FALSE(roles.GetRoleConfig());
    EXPECT_EQ(roles.GetRoleName("1110002"), "");
    // Orrin was a role of the previous story, so with no roles loaded the name is free again.
    EXPECT_FALSE(roles.isInvalidName("Orrin"));

    // The chat kind reads its own story's roles.
    const Json chatRoles = {{"2220001", {{"name", "Kit"}}}};
    // The chat managers are objects of their own with a current story of their own: this switch
    // leaves the interactive manager on story 6, as the last expectation confirms.
    ChatNovelMgr::Inst().SwitchNovel(
        storytest::MakeNovel(201, NovelType::Chat),
        StoryDir("novel_201_x", {{"config/story_cfg_role.json", chatRoles.dump()}}));
    ChatNovelRoleMgr::Inst().InitRoleConfig();
    EXPECT_EQ(ChatNovelRoleMgr::Inst().GetRoleName("2220001"), "Kit");
    // The story id in the key is 201, so equal role ids in two stories keep separate chosen names.
    EXPECT_EQ(ChatNovelRoleMgr::Inst().GetRoleNameKey("2220001"), "novel_201_role_2220001_name");
    EXPECT_EQ(roles.GetRoleName("2220001"), "");
}

}  // namespace
