// The sample stories the development service ships, read by the story
// managers: every chapter of the interactive story 101 and the chat story
// 201 parses with every field form the generator writes, and every branch
// from a chapter's first chat reaches the chapter's end.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <set>

#include "SampleGenerator.h"
#include "StoryTestSupport.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChapterMgr.h"
#include "story/ChatNovelChapterMgr.h"
#include "story/ChatNovelMgr.h"
#include "story/CloakRoomMgr.h"
#include "story/NovelMgr.h"
#include "story/NovelScoreMgr.h"
#include "story/RoleMgr.h"
#include "story/StoryFiles.h"

namespace {

namespace fs = std::filesystem;
using storytest::Json;

// Every entry of a zip written below dir.
void Extract(const fs::path& zipPath, const std::string& dir) {
    int code = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY, &code);
    // A failed ASSERT returns from this helper only, and the calling test carries on to its own
    // checks.
    ASSERT_TRUE(archive) << zipPath;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        // The buffer has the entry's unpacked size, so a single read fetches the whole entry.
        std::string bytes(st.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, bytes.data(), st.size);
        zip_fclose(file);
        // Entries ending in a slash are folders and have no text to write. WriteText makes the
        // parent folders of a file, so skipping them loses nothing. The test comes after
        // zip_fclose, so the entry is closed on this route too.
        if (std::string(st.name).ends_with("/")) continue;
        storytest::WriteText(dir + "/" + st.name, bytes);
    }
    zip_close(archive);
}

// The sample content is generated once for the suite and shared through a static pointer, while
// the story slots and the count of walked chats start afresh with each test.
class SampleStoryScriptTest : public storytest::StoryTest {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes that run side by side out of each other's folder.
        // The string is allocated here and deleted in TearDownTestSuite, after the folder it names
        // is removed.
        content =
            new std::string(fs::temp_directory_path() / ("qm_story_samples_" + std::to_string(getpid())));
        std::string error;
        ASSERT_TRUE(samplegen::GenerateSampleContent(*content, &error)) << error;
    }
    static void TearDownTestSuite() {
        fs::remove_all(*content);
        delete content;
    }
    static fs::path Package(const std::string& name) { return fs::path(*content) / "files/packages" / name; }

    // Walks every branch of the loaded chapter from its first chat, once per
    // distinct (position, points) state; returns the score records it ends with.
    std::set<std::string> Explore(ChapterMgr& mgr, NovelScoreMgr& scores,
                                  const std::set<std::string>& starts) {
        // Collects the score records at the ends of branches, without duplicates. The caller
        // passes them on as the starts of the next chapter.
        std::set<std::string> ends;
        // Keys have the form position|next|points. Two branches that rejoin at the same chat with
        // equal points share one key, so the rest of the chapter is walked once for both.
        std::set<std::string> seen;
        // A step is a move still to be made: `at` is the chat it leaves from, or nullopt before
        // the first chat; `next` is the target an option names, or empty to follow the chat's own
        // order; `record` is the stored points text at that moment.
        struct Step {
            std::optional<std::string> at;
            std::string next;
            std::string record;
        };
        std::vector<Step> todo;
        for (const std::string& record : starts) todo.push_back({std::nullopt, "", record});
        while (!todo.empty()) {
            // Taking from the back walks one branch to its end before the next one starts.
            Step step = todo.back();
            todo.pop_back();
            if (!seen.insert(step.at.value_or("-") + "|" + step.next + "|" + step.record).second) continue;
            // The manager and the points storage are shared by all branches, so both are put back
            // to this step's state before moving on. Without that, a branch would go on from the
            // place and the points of the one walked before it.
            mgr.SetChatId(step.at);
            LocalStorage::SetString(scores.RecordKey(), step.record);
            auto chat = mgr.GetNextChat(step.next);
            if (!chat) {
                // A proper end: the walk stands on the chapter's last chat, which leads nowhere.
                auto last = mgr.GetCurrentChat();
                EXPECT_TRUE(last) << "a branch from " << step.at.value_or("the start")
                                  << " ends at a missing chat " << mgr.chatId.value_or("?");
                if (last) {
                    EXPECT_TRUE(last->nextId.empty()) << last->id;
                    // Leading nowhere is not enough: the walk must have stopped at the final id of
                    // the chapter's list, so a chat in the middle without a next id fails here.
                    EXPECT_EQ(last->id, mgr.chatIdList->back());
                }
                ends.insert(step.record);
                continue;
            }
            ++walked;
            // The points are added before the record is read back, so the following steps carry
            // the points of this chat as well.
            scores.SetScore(chat);
            const std::string record = LocalStorage::GetString(scores.RecordKey());
            // Options are looked up by the text form of the chat's select id, and only for a chat
            // that has a choice.
            auto options = ChapterMgr::IsHadOption(chat)
                               ? mgr.GetOptionsBySelectId(std::to_string(chat->selectId))
                               : std::nullopt;
            if (ChapterMgr::IsHadOption(chat)) {
                EXPECT_TRUE(options && !options->empty())
                    << "chat " << chat->id << " names a choice without options";
            }
            if (options && !options->empty()) {
                // A chat with two options adds two steps that share position and points and differ
                // only in where they lead. GetNextChat has already moved the manager, so
                // mgr.chatId is the chat just reached.
                for (const ChapterSelect& option : *options)
                    todo.push_back({mgr.chatId, option.nextId, record});
            } else {
                todo.push_back({mgr.chatId, "", record});
            }
        }
        return ends;
    }

    static inline std::string* content = nullptr;
    // Counts chats reached over all chapters of a test; the tests use it to make sure the walk
    // covered ground instead of ending at once.
    int walked = 0;
};

TEST_F(SampleStoryScriptTest, TheInteractiveStoryParsesAndEveryBranchReachesItsChaptersEnd) {
    const std::string dir = StoryDir("novel_101");
    Extract(Package("story_101_config.zip"), dir);
    // The configuration and the chapters go into the same directory, since the managers read them
    // as one story.
    for (int chapter = 0; chapter < 3; ++chapter)
        Extract(Package("story_101_chapter_" + std::to_string(chapter) + ".zip"), dir);
    auto novel = storytest::MakeNovel(101, NovelType::Interactive, 2);
    NovelMgr::Inst().SwitchNovel(novel, dir);
    ChapterMgr& mgr = ChapterMgr::Inst();
    RoleMgr& roles = RoleMgr::Inst();
    roles.InitRoleConfig();
    ASSERT_TRUE(roles.GetRoleConfig());

    // A single empty record stands for a reader without points. After each chapter the set is
    // replaced by the records at its ends, so the next chapter is entered with the points a reader
    // could bring along.
    std::set<std::string> records{""};
    // These gather the field forms met on the way. They are compared after the loop, so the test
    // also fails when the sample stops containing a form.
    std::set<std::string> scoreKinds, clothForms;
    bool timedTrue = false;
    for (int chapter = 0; chapter < 3; ++chapter) {
        SCOPED_TRACE("chapter " + std::to_string(chapter));
        // The stored index decides which chapter is loaded, so it is written first. The reset then
        // drops the position from the chapter before, whose chat ids mean nothing in the new one.
        LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(101), chapter);
        mgr.ResetCurrentChat();
        ASSERT_TRUE(mgr.InitNextChapterConfig());
        for (const std::string& id : *mgr.chatIdList) {
            SCOPED_TRACE("chat " + id);
            auto chat = mgr.GetChat(id);
            ASSERT_TRUE(chat) << "every chat has its four integers";
            // The unparsed entry is needed because the parsed chat no longer tells whether a score
            // was written as text or as a number.
            const Json& raw = (*mgr.chatConfig)[id];
            if (raw.contains("score")) {
                scoreKinds.insert(raw["score"].is_string() ? "text" : "number");
                EXPECT_TRUE(chat->score);
            }
            if (raw.contains("limit_time_chat") && raw["limit_time_chat"] == "True")
                timedTrue |= chat->limitTimeChat;
            if (!chat->clothId.empty()) {
                const NovelRole role = *roles.GetRoleConfigById(chat->roleId);
                // Two underscores or more make a full name, so "c_09_1" counts as full and
                // "raincoat" as one field.
                clothForms.insert(
                    std::count(chat->clothId.begin(), chat->clothId.end(), '_') >= 2 ? "full" : "one field");
                const std::string path = roles.GetClothPath(chat->roleId, role, chat->clothId);
                // The manager's path has no extension, and the picture must be among the files
                // just unpacked.
                EXPECT_TRUE(fs::exists(path + ".png")) << path;
            }
            if (chat->selectId != 0) {
                auto options = mgr.GetOptionsBySelectId(std::to_string(chat->selectId));
                ASSERT_TRUE(options);
                for (const auto& option : *options) {
                    // An option may leave its target empty; one that names a target must name a
                    // chat that can be read.
                    if (!option.nextId.empty()) {
                        EXPECT_TRUE(mgr.GetChat(option.nextId)) << "option " << option.key;
                    }
                }
            }
        }
        records = Explore(mgr, NovelScoreMgr::Inst(), records);
        EXPECT_FALSE(records.empty());
    }
    EXPECT_EQ(scoreKinds, (std::set<std::string>{"text", "number"}));
    EXPECT_EQ(clothForms, (std::set<std::string>{"one field", "full"}));
    EXPECT_TRUE(timedTrue) << "a choice timed by the text True";
    EXPECT_GT(records.size(), 1u) << "the choices lead to different points";
    EXPECT_GT(walked, 50);
    EXPECT_FALSE(env.Log().Contains(engine::LogLevel::Warning, "loop at chat"));

    // The wardrobe keeps only the leading role's offers.
    const Json config = Json::parse(StoryFiles::Read(dir + "/config/cloakroom_config.json"));
    size_t offered = 0, others = 0;
    // Counts the offers straight from the file, split by role, as a measure that does not depend
    // on the manager under test.
    for (const auto& [key, offers] : config.items())
        for (const auto& offer : offers) (offer["role_id"] == "1110001" ? offered : others)++;
    CloakRoomMgr::Inst().InitCloakRoomConfig();
    size_t kept = 0;
    for (const auto& [key, offers] : *CloakRoomMgr::Inst().allCloakRooms) kept += offers.size();
    // Without an offer for another role, the equal counts below would hold even if nothing were
    // filtered out.
    EXPECT_GT(others, 0u) << "the sample has another role's offer";
    EXPECT_EQ(kept, offered);
}

// The app calls chapter index 0 the prologue and index n "Chapter n": the
// sample's own titles, name lines and ticket notes say the same.
TEST_F(SampleStoryScriptTest, TheInteractiveStorysTitlesNameLinesAndTicketNotesAgreeWithTheApp) {
    const std::string dir = StoryDir("novel_101");
    Extract(Package("story_101_config.zip"), dir);
    for (int chapter = 0; chapter < 3; ++chapter)
        Extract(Package("story_101_chapter_" + std::to_string(chapter) + ".zip"), dir);
    const Json catalogue =
        Json::parse(StoryFiles::Read((fs::path(*content) / samplegen::CATALOGUE_FILE).string()));
    // Lock state by chapter index. In the catalogue the chapter number is text and the lock is a
    // number, hence the conversion of the key.
    std::map<int, int> locked;
    for (const Json& story : catalogue["stories"])
        if (story["id"] == 101)
            for (const Json& entry : story["chapter"])
                locked[std::stoi(entry["chapterNum"].get<std::string>())] = entry["isLock"].get<int>();
    ASSERT_EQ(locked.size(), 3u);
    NovelMgr::Inst().SwitchNovel(storytest::MakeNovel(101, NovelType::Interactive, 2), dir);
    RoleMgr::Inst().InitRoleConfig();
    ChapterMgr& mgr = ChapterMgr::Inst();
    int nameLines = 0, ticketNotes = 0;
    for (int chapter = 0; chapter < 3; ++chapter) {
        SCOPED_TRACE("chapter " + std::to_string(chapter));
        LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(101), chapter);
        mgr.ResetCurrentChat();
        ASSERT_TRUE(mgr.InitNextChapterConfig());
        // Index 0 gives "Prologue: " and index 2 gives "Chapter 2: ".
        const std::string title = chapter == 0 ? "Prologue: " : "Chapter " + std::to_string(chapter) + ": ";
        bool titled = false;
        for (const std::string& id : *mgr.chatIdList) {
            auto chat = mgr.GetChat(id);
            ASSERT_TRUE(chat);
            if (chat->chatType == 0) titled |= chat->content.find(title) != std::string::npos;
            // Chapters run from index 0 to 2, so "Chapter 3" must not occur anywhere, and
            // "Prologue" is allowed in chapter 0 only. Counting the chapters from one would show
            // up here.
            for (const std::string& word : {std::string("Chapter 3"), std::string("Prologue")})
                if (chapter != 0 || word != "Prologue") {
                    EXPECT_EQ(chat->content.find(word), std::string::npos) << id << ": " << chat->content;
                }
            // The line's content is the name offered to the reader, so it has to pass the same
            // rule as a typed one.
            if (chat->chatType == 4) {
                ++nameLines;
                EXPECT_FALSE(chat->content.empty()) << "a proposed name";
                EXPECT_FALSE(RoleMgr::IsNameContainSpecialChar(chat->content))
                    << id << " proposes \"" << chat->content << "\", which the box refuses";
            }
            if (!chat->payToast.empty()) {
                // "Chapter n needs a ticket." stands only where chapter n is next and locked.
                ++ticketNotes;
                // In chapter 1 the note must read "Chapter 2 needs a ticket.", naming the chapter
                // that follows.
                EXPECT_EQ(chat->payToast, "Chapter " + std::to_string(chapter + 1) + " needs a ticket.")
                    << id;
                // A note in the last chapter fails as well: locked[3] is not in the map, so the
                // lookup yields 0.
                EXPECT_EQ(locked[chapter + 1], 1) << id;
            }
        }
        EXPECT_TRUE(titled) << "the chapter's intro names it \"" << title << "...\"";
    }
    // Exact counts, so a missing line fails just like a surplus one, and the checks inside the
    // loop cannot pass by never running.
    EXPECT_EQ(nameLines, 1);
    EXPECT_EQ(ticketNotes, 1);
    EXPECT_EQ(locked[1], 0) << "chapter 1 is free";
}

TEST_F(SampleStoryScriptTest, TheChatStoryParsesAndEveryBranchReachesItsChaptersEnd) {
    const std::string dir = StoryDir("novel_201_sample");
    Extract(Package("chat_201.zip"), dir);
    // The latest chapter is index 1, which is why no next chapter may be reported once the loop
    // has left the stored index there.
    ChatNovelMgr::Inst().SwitchNovel(storytest::MakeNovel(201, NovelType::Chat, 1), dir);
    ChatNovelChapterMgr& mgr = ChatNovelChapterMgr::Inst();
    std::set<std::string> records{""};
    for (int chapter = 0; chapter < 2; ++chapter) {
        SCOPED_TRACE("chapter " + std::to_string(chapter));
        LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(201), chapter);
        mgr.ResetCurrentChat();
        ASSERT_TRUE(mgr.InitNextChapterConfig());
        for (const std::string& id : *mgr.chatIdList) EXPECT_TRUE(mgr.GetChat(id)) << id;
        // Explore takes the chat managers through the types of the interactive ones, so the same
        // walk serves both kinds, with points kept under the record key of the manager passed in.
        records = Explore(mgr, ChatNovelScoreMgr::Inst(), records);
    }
    EXPECT_FALSE(mgr.CheckHaveNextChapter());
    EXPECT_GT(walked, 10);
}

}  // namespace
