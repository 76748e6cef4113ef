/*
 * Moves a reader through a story: it picks the chapter to load, reads that chapter's chat and
 * choice tables, and hands out chats and options as records. A load runs as BeginLoad,
 * ReadAndParse and FinishLoad, shared by the blocking and asynchronous forms, and loadGeneration
 * lets the last step drop a result that a reset has overtaken. GetNextChat then steps from chat to
 * chat, passing over those whose score range does not fit. The position is chapterIndex plus
 * chatId, both mirrored into Player and stored per novel for resuming. InitMgr has to run before
 * loading or stepping.
 */
#include "story/ChapterMgr.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "account/Player.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/Worker.h"
#include "gui/GLoader.h"
#include "gui/Pictures.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/NovelResCacheMgr.h"
#include "story/CloakRoomMgr.h"
#include "story/LazyInst.h"
#include "story/NovelMgr.h"
#include "story/NovelScoreMgr.h"
#include "story/ReadChapterConst.h"
#include "story/ScriptValue.h"
#include "story/StoryFiles.h"
#include "story/StorySlots.h"

namespace {

using Json = nlohmann::json;
using ScriptValue::Text;

// A required integer: a JSON integer or a numeric string, within 32 bits.
std::optional<int> RequiredInt(const Json& chat, const char* member) {
    // A missing member, a fraction, a boolean or null all give none, and GetChat then drops the
    // whole chat.
    auto it = chat.find(member);
    if (it == chat.end()) return std::nullopt;
    if (it->is_number_integer()) {
        // Read as 64 bits so the range is checked before narrowing: 2147483648 gives none instead
        // of wrapping to a negative number.
        const int64_t value = it->get<int64_t>();
        if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
        return static_cast<int>(value);
    }
    if (it->is_string()) return ScriptValue::ParseInt32(it->get_ref<const std::string&>());
    return std::nullopt;
}

// An integer member that may be empty; empty or unreadable gives none.
std::optional<int> OptionalInt(const Json& chat, const char* member, const std::string& chatId) {
    const std::string text = Text(chat, member);
    if (text.empty()) return std::nullopt;
    auto value = ScriptValue::ParseInt32(text);
    if (!value)
        engine::LogWarning("ChapterMgr: chat " + chatId + " has " + member + " \"" + text + "\", no integer");
    return value;
}

// Null and "" stand for an entry that is not there, so lookups return nothing quietly, while a
// number or an array is logged as an error.
bool ReadsEmpty(const Json& value) {
    return value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty());
}

// Takes a JSON boolean or the text "true" in any letter case; a missing member or other text, such
// as "yes", means false.
bool TimedChoice(const Json& chat) {
    auto it = chat.find("limit_time_chat");
    if (it == chat.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    std::string text = Text(chat, "limit_time_chat");
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text == "true";
}

}  // namespace

ChapterMgr& ChapterMgr::Inst() {
    return LazyInst<ChapterMgr>();
}

ChapterMgr::ChapterMgr() = default;
ChapterMgr::~ChapterMgr() = default;

// The save, path and load methods use these pointers without a null check, so this comes first.
void ChapterMgr::InitMgr() {
    novelMgr = &NovelMgr::Inst();
    scoreMgr = &NovelScoreMgr::Inst();
}

// FinishLoad calls this only after the chapter's chat table was read, so a failed load leaves the
// stored index alone.
void ChapterMgr::SaveChapterIndexToDB() {
    LocalStorage::SetInt(LocalStorageKeys::GetChapterIndexKey(novelMgr->GetId()), chapterIndex);
}

// GetNextChat calls this after the chat has passed its score range and type checks, so a skipped
// chat does not become the resume point.
void ChapterMgr::SaveChatIdToDB() {
    LocalStorage::SetString(LocalStorageKeys::GetChatIdKey(novelMgr->GetId()), chatId);
}

// Drops the tables only: chatIdList, chapterIndex and chatId keep their values, and GetChat
// returns null until a table is loaded again.
void ChapterMgr::ClearChapterConfig() {
    chatConfig.reset();
    optionsConfig.reset();
}

int ChapterMgr::GetChapterIndexHistory(int novelId) {
    return LocalStorage::GetInt(LocalStorageKeys::GetChapterIndexKey(novelId), 0);
}

// Raising the generation makes FinishLoad discard a load still under way. Index -1 makes the next
// BeginLoad resume from the stored chapter instead of advancing; the stored position itself is not
// touched.
void ChapterMgr::ResetCurrentChat() {
    ++loadGeneration;
    SetChapterIndex(-1);
    SetChatId(std::nullopt);
    chatIdList.reset();
}

// Changes to chapterIndex go through here so that Player's copy stays in step; the wardrobe's copy
// follows only while FeedsWardrobe() holds.
void ChapterMgr::SetChapterIndex(int index) {
    chapterIndex = index;
    Player::Inst().SetChapterIndex(index);
    if (FeedsWardrobe()) CloakRoomMgr::Inst().SetChapterIndex(index);
}

// With no id set, GetNextChat starts at the first chat of the chapter's list.
void ChapterMgr::SetChatId(const std::optional<std::string>& id) {
    chatId = id;
    Player::Inst().chatId = id;
}

// Pads to at least two digits: 7 gives "07", 12 gives "12", 100 gives "100". Callers rule out
// negative indexes first, since -1 would give "0-1".
std::string ChapterMgr::ChapterNN(int index) {
    return index < 10 ? "0" + std::to_string(index) : std::to_string(index);
}

// The folder is joined without a separator, so GetResDir has to end in one.
std::string ChapterMgr::ChatFilePath(const std::string& nn) const {
    return novelMgr->GetResDir() + "data/cp_chat_" + nn + ".json";
}

std::string ChapterMgr::SelectFilePath(const std::string& nn) const {
    return novelMgr->GetResDir() + "data/cp_select_" + nn + ".json";
}

// Null stands for both an absent and a malformed table; only the malformed one is logged.
ChapterMgr::Table ChapterMgr::ParseTable(const std::string& path, const std::string& text) {
    if (text.empty()) return nullptr;
    // The last argument turns exceptions off: bad JSON comes back as a discarded value, tested
    // next.
    auto table = std::make_shared<Json>(Json::parse(text, nullptr, false));
    if (table->is_discarded() || !table->is_object()) {
        engine::LogError("ChapterMgr: " + path + " is no JSON object; it counts as absent");
        return nullptr;
    }
    return table;
}

// Replaces only the table; chatIdList still describes the old one until InitChatIdList runs.
void ChapterMgr::InitChatConfig(const std::string& nn) {
    const std::string path = ChatFilePath(nn);
    chatConfig = ParseTable(path, StoryFiles::Read(path));
}

void ChapterMgr::InitOptionsConfig(const std::string& nn) {
    const std::string path = SelectFilePath(nn);
    optionsConfig = ParseTable(path, StoryFiles::Read(path));
}

// Without a table the list ends up present but empty. IdAfter's binary search depends on the
// ordinal order, in which "10" comes before "9".
void ChapterMgr::InitChatIdList() {
    if (!chatIdList) chatIdList.emplace();
    chatIdList->clear();
    if (!chatConfig) return;
    chatIdList->reserve(chatConfig->size());
    // The table's members are kept in ordinal order of their names already.
    for (const auto& [id, chat] : chatConfig->items()) chatIdList->push_back(id);
}

// Takes distinct backdrops from the front of the chapter, even when reading resumes further on.
void ChapterMgr::PreloadBackdrops() const {
    if (!gui::Pictures::Installed() || !chatConfig || !chatIdList || !novelMgr) return;
    const std::string dir = novelMgr->GetResDir() + "images/bg/";
    std::set<std::string> asked;
    for (const std::string& id : *chatIdList) {
        // The limit counts names looked for, including those whose file is not found, because a
        // name is inserted before its path is resolved.
        if (asked.size() >= PRELOADED_BACKDROPS) break;
        auto chat = chatConfig->find(id);
        if (chat == chatConfig->end() || !chat->is_object()) continue;
        auto bg = chat->find("scene_bg_id");
        if (bg == chat->end() || !bg->is_string()) continue;
        const std::string name = bg->get<std::string>();
        // The name comes from the story's files: only a plain file name is looked for.
        if (name.empty() || !StoryFiles::IsSafePathPart(name) || !asked.insert(name).second) continue;
        // The file the backdrop's load will come to, found the way that load finds it.
        const std::string file = gui::GLoader::ResolvePath(NovelResCacheMgr::BgResKey(dir + name));
        if (!file.empty()) gui::Pictures::Preload(file);
    }
}

// Decides which chapter to load. With no current chapter it takes the stored index and makes it
// current at once; otherwise it plans the next one and leaves the current state alone. A plan
// without go means there is nothing to load.
ChapterMgr::LoadPlan ChapterMgr::BeginLoad() {
    LoadPlan plan;
    plan.generation = loadGeneration;
    if (chapterIndex == -1) {
        plan.index = GetChapterIndexHistory(novelMgr->GetId());
        engine::LogInfo("chapterIndex is " + std::to_string(plan.index));
        SetChapterIndex(plan.index);
    } else {
        // Without a current novel the limit is 0. With latestChapter 5, a reader on chapter 4 may
        // go on to 5, but one on 5 may not go further.
        const NovelPtr& novel = novelMgr->GetCurrentNovel();
        if (chapterIndex >= (novel ? novel->latestChapter : 0)) return plan;
        plan.index = chapterIndex + 1;
        plan.advancing = true;
        engine::LogInfo("chapterIndex is " + std::to_string(plan.index));
    }
    // A stored index can be negative too, and it names no chapter file.
    if (plan.index < 0) return plan;
    // The next chapter takes over only once its script has been read.
    if (!plan.advancing) SetChatId(std::nullopt);
    plan.go = true;
    return plan;
}

// Works from finished paths and touches no manager state, which is what lets it run on a worker.
ChapterMgr::Parsed ChapterMgr::ReadAndParse(const std::string& chatPath, const std::string& selectPath) {
    Parsed parsed;
    parsed.chats = ParseTable(chatPath, StoryFiles::Read(chatPath));
    parsed.selects = ParseTable(selectPath, StoryFiles::Read(selectPath));
    return parsed;
}

// Makes a parsed chapter current. A failed advance keeps the old chapter and its tables, while a
// failed resume leaves no chat table; neither changes the stored index.
bool ChapterMgr::FinishLoad(const LoadPlan& plan, Parsed parsed) {
    if (plan.generation != loadGeneration) {
        // The story was left or restarted while this chapter was read: its script is not the current one.
        engine::LogInfo("ChapterMgr: a chapter " + std::to_string(plan.index) +
                        " read before the story was left or restarted is dropped");
        return false;
    }
    if (plan.advancing) {
        if (!parsed.chats) {
            // Nothing unread may count as completed: the reader stays on the chapter it read.
            engine::LogWarning("ChapterMgr: chapter " + std::to_string(plan.index) +
                               " has no readable chat file; the story stays at chapter " +
                               std::to_string(chapterIndex));
            return false;
        }
        // Index and chat id change together: an id kept from the old chapter would make
        // GetNextChat look for it in the new table.
        SetChapterIndex(plan.index);
        SetChatId(std::nullopt);
    }
    chatConfig = std::move(parsed.chats);
    optionsConfig = std::move(parsed.selects);
    if (!chatConfig) return false;
    // The list has to be built first, as PreloadBackdrops walks it.
    InitChatIdList();
    PreloadBackdrops();
    SaveChapterIndexToDB();
    // A chat file holding just {} has become the current, stored chapter by now, yet reports false
    // because there is nothing to read.
    return !chatIdList->empty();
}

// Reads and parses on the calling thread, which waits for the files.
bool ChapterMgr::InitNextChapterConfig() {
    const LoadPlan plan = BeginLoad();
    if (!plan.go) return false;
    const std::string nn = ChapterNN(plan.index);
    return FinishLoad(plan, ReadAndParse(ChatFilePath(nn), SelectFilePath(nn)));
}

// Plans the load and builds the paths on the calling thread, so the worker needs nothing from the
// manager.
void ChapterMgr::InitNextChapterConfigAsync(std::function<void(bool)> callback) {
    const LoadPlan plan = BeginLoad();
    std::weak_ptr<void> owner = alive;
    if (!plan.go) {
        // Even a refusal is posted, so the callback does not run inside this call; it is dropped
        // if the manager is gone by then.
        engine::MainQueue::Post([owner, callback] {
            if (!owner.expired() && callback) callback(false);
        });
        return;
    }
    const std::string nn = ChapterNN(plan.index);
    std::string chatPath = ChatFilePath(nn), selectPath = SelectFilePath(nn);
    engine::Worker::Run<Parsed>([chatPath, selectPath] { return ReadAndParse(chatPath, selectPath); },
                                [this, plan, callback](Parsed parsed) {
                                    // State is updated before the callback, which can therefore
                                    // ask for the new chapter's first chat straight away.
                                    const bool ok = FinishLoad(plan, std::move(parsed));
                                    if (callback) callback(ok);
                                },
                                owner);
}

// In a list of "001", "002", "003", "001" gives "002"; "003" gives none, and so does an id not
// listed.
std::optional<std::string> ChapterMgr::IdAfter(const std::string& id) const {
    if (!chatIdList) return std::nullopt;
    auto it = std::lower_bound(chatIdList->begin(), chatIdList->end(), id);
    // The order of the tests matters: the iterator is read only after the end check, and advanced
    // only once the id matched.
    if (it == chatIdList->end() || *it != id || ++it == chatIdList->end()) return std::nullopt;
    return *it;
}

// Builds a new record on each call, so changing one does not alter the table. The four required
// integers decide whether the chat exists; a bad optional one costs only its own value.
ChapterChatPtr ChapterMgr::GetChat(const std::string& id) const {
    if (!chatConfig) return nullptr;
    auto it = chatConfig->find(id);
    if (it == chatConfig->end() || ReadsEmpty(*it)) return nullptr;
    const Json& value = *it;
    if (!value.is_object()) {
        engine::LogError("ChapterMgr: chat " + id + " is no object; it counts as absent");
        return nullptr;
    }
    auto chat = std::make_shared<ChapterChat>();
    chat->id = id;
    // The two arrays are matched by position; a new required member needs an entry in both and a
    // higher loop bound.
    static const char* const REQUIRED[] = {"chat_type", "select_id", "scene_bg_around", "scene_bg_motion"};
    int* const targets[] = {&chat->chatType, &chat->selectId, &chat->sceneBgAround, &chat->sceneBgMotion};
    for (size_t i = 0; i < 4; ++i) {
        auto number = RequiredInt(value, REQUIRED[i]);
        if (!number) {
            engine::LogError("ChapterMgr: chat " + id + " has no integer " + REQUIRED[i] +
                             "; it counts as absent");
            return nullptr;
        }
        *targets[i] = *number;
    }
    chat->sceneBgId = Text(value, "scene_bg_id");
    chat->mind = Text(value, "mind");
    chat->roleId = Text(value, "role_id");
    chat->faceId = Text(value, "face_id");
    chat->content = Text(value, "content");
    chat->bgmId = Text(value, "bgm_id");
    chat->soundId = Text(value, "sound_id");
    chat->nextId = Text(value, "next_id");
    chat->toast = Text(value, "toast");
    chat->clothId = Text(value, "cloth_id");
    // Keeps "no score" apart from a score of 0, unlike the optional integers below, which fall
    // back to 0.
    chat->score = OptionalInt(value, "score", id);
    chat->scoreRange = Text(value, "score_range");
    chat->payToast = Text(value, "payToast");
    chat->limitTimeChat = TimedChoice(value);
    chat->sceneChatDistance = OptionalInt(value, "scene_chat_distance", id).value_or(0);
    chat->sceneEffect = OptionalInt(value, "scene_effect", id).value_or(0);
    chat->shockDuration = OptionalInt(value, "shock_duration", id).value_or(0);
    return chat;
}

ChapterChatPtr ChapterMgr::GetCurrentChat() const {
    return chatId ? GetChat(*chatId) : nullptr;
}

// While a phone or message chat is shown, the stored id stays as it was, so resuming goes back to
// an earlier point.
bool ChapterMgr::CheckChatIdCanSave(const ChapterChat& chat) {
    return chat.chatType != ReadChapterConst::CHAT_TYPE_PHONE &&
           chat.chatType != ReadChapterConst::CHAT_TYPE_MESSAGE;
}

// A given id is tried directly; an empty one continues from the current chat. The loop runs until
// a chat's score range fits or the way on ends, and null means the latter.
ChapterChatPtr ChapterMgr::GetNextChat(const std::string& givenId) {
    if (!chatConfig) return nullptr;
    std::string nextId = givenId;
    // Guards against chats that point at each other: if A and B are both out of range and link in
    // a circle, the second visit to A ends the loop.
    std::set<std::string> skipped;
    while (true) {
        ChapterChatPtr chat;
        if (!nextId.empty()) {
            // An explicit chat (after a choice, a look pick, on resuming) is never the resume point.
            SetChatId(nextId);
            engine::LogInfo("chat id=" + nextId);
            chat = GetChat(nextId);
            if (!chat) return nullptr;
            if (scoreMgr->CheckScoreInRangeByChat(chat)) return chat;
        } else {
            std::optional<std::string> candidate;
            if (!chatId) {
                if (!chatIdList || chatIdList->empty()) return nullptr;
                candidate = chatIdList->front();
            } else {
                // A current id that names no chat has nowhere to go on from.
                ChapterChatPtr current = GetChat(*chatId);
                if (!current) return nullptr;
                // The chat's own next id wins over the list order.
                candidate = current->nextId.empty() ? IdAfter(*chatId) : std::optional(current->nextId);
                if (!candidate) {
                    engine::LogInfo("chat id=" + *chatId);
                    return nullptr;
                }
            }
            // The position moves before the lookup, so an id that names no chat stays current, and
            // a later call with an empty id returns null as well.
            SetChatId(*candidate);
            chat = GetChat(*candidate);
            if (!chat) {
                engine::LogInfo("chat id=" + *candidate);
                return nullptr;
            }
            if (scoreMgr->CheckScoreInRangeByChat(chat)) {
                if (CheckChatIdCanSave(*chat)) SaveChatIdToDB();
                engine::LogInfo("chat id=" + chat->id);
                return chat;
            }
        }
        // Skipped: on by its next id (as an explicit chat), else by the list order from it.
        if (!skipped.insert(chat->id).second) {
            engine::LogWarning("ChapterMgr: the chats skipped by their score ranges loop at chat " +
                               chat->id + "; the chapter ends");
            return nullptr;
        }
        // When this is empty, the next round continues in list order from the skipped chat, which
        // SetChatId has already made current.
        nextId = chat->nextId;
    }
}

// None means the choice itself is missing or unusable; an empty vector means it exists but holds
// no usable option.
std::optional<std::vector<ChapterSelect>> ChapterMgr::GetOptionsBySelectId(
    const std::string& selectId) const {
    if (!optionsConfig) return std::nullopt;
    auto it = optionsConfig->find(selectId);
    if (it == optionsConfig->end() || ReadsEmpty(*it)) return std::nullopt;
    if (!it->is_object()) {
        engine::LogError("ChapterMgr: choice " + selectId + " is no object; it has no options");
        return std::nullopt;
    }
    std::vector<ChapterSelect> options;
    options.reserve(it->size());
    // Options come in ordinal order of their keys, and a malformed one is left out without losing
    // the rest.
    for (const auto& [key, option] : it->items()) {
        if (!option.is_object()) {
            engine::LogError("ChapterMgr: option " + key + " of choice " + selectId + " is no object");
            continue;
        }
        ChapterSelect select;
        select.price = AdjustOptionPrice(Text(option, "price"));
        select.goodsType = Text(option, "goodstype");
        select.goodsId = Text(option, "goodsid");
        select.content = Text(option, "content");
        select.soundId = Text(option, "sound_id");
        select.nextId = Text(option, "next_id");
        // IsOptionFree later asks Player about the option by this key.
        select.key = key;
        options.push_back(std::move(select));
    }
    return options;
}

// Compares the exact text once, so "10" becomes "12" and does not go on to "18".
std::string ChapterMgr::AdjustOptionPrice(const std::string& price) {
    if (price == "12") return "18";
    if (price == "10") return "12";
    return price;
}

bool ChapterMgr::IsOptionFree(const ChapterSelect& option) const {
    if (option.price.empty()) return true;
    // Nothing to charge ("0", or no number): the wallet refuses spends of 0, so it must not be asked.
    if (GetOptionPrice(option.price) <= 0) return true;
    // A priced option is still free when Player has it recorded as consumed for this novel.
    return Player::Inst().IsConsumedDiamond(novelMgr->GetId(), option.key);
}

// Expects the text already adjusted by AdjustOptionPrice. A VIP pays 70 percent, rounded: "18" is
// 12.6 and costs 13, "12" is 8.4 and costs 8, "1" is 0.7 and still costs 1.
int ChapterMgr::GetOptionPrice(const std::string& price) {
    if (price.empty()) return 0;
    auto value = ScriptValue::ParseInt32(price);
    if (!value) {
        engine::LogWarning("ChapterMgr: the option price \"" + price + "\" is no number; it costs nothing");
        return 0;
    }
    if (!StorySlots::IsVip()) return *value;
    // nearbyint rounds in the default mode: to nearest, halves to even.
    return static_cast<int>(std::nearbyint(static_cast<double>(*value) * 0.7));
}

// Looks for the chat file on disk and does not consult latestChapter, so BeginLoad may still
// refuse to advance when this is true. With no current chapter it checks chapter 0.
bool ChapterMgr::CheckHaveNextChapter() const {
    const int next = chapterIndex + 1;
    if (next < 0) return false;
    return StoryFiles::Exists(ChatFilePath(ChapterNN(next)));
}
