/*
 * Turns role ids into image paths and display names. InitRoleConfig loads the story's role file,
 * and lookups then combine its entries with choices kept in LocalStorage under the story id and
 * role id. InitMgr has to run first, since novelMgr supplies both the resource directory and that
 * id; without it they fall back to an empty string and 0. The body, face, cloth and hair paths are
 * all joined in LayerPath, which refuses unsafe parts, and their names share the skin style taken
 * from the body name.
 */
#include "story/RoleMgr.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/Log.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "story/ChatNovelMgr.h"
#include "story/LazyInst.h"
#include "story/NovelMgr.h"
#include "story/ScriptValue.h"
#include "story/StoryFiles.h"

namespace {

const char* const ROLE_RES_KEYS[] = {"body", "hair", "cloth", "face"};

// Works byte by byte, so multi-byte letters are not folded as characters. The unsigned char
// parameter matters: std::tolower is undefined for negative values other than EOF.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Fields of a resource name separated by "_".
std::vector<std::string> Fields(const std::string& name) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t cut = name.find('_', start);
        // At the last field cut is npos, and the huge count is clamped by substr to the rest of
        // the text. The result therefore has at least one field: "" gives one empty field and
        // "a__b" gives three.
        fields.push_back(name.substr(start, cut - start));
        if (cut == std::string::npos) break;
        start = cut + 1;
    }
    return fields;
}

}  // namespace

RoleMgr& RoleMgr::Inst() {
    return LazyInst<RoleMgr>();
}

void RoleMgr::InitMgr() {
    novelMgr = &NovelMgr::Inst();
}

std::string RoleMgr::ResDir() const {
    return novelMgr ? novelMgr->GetResDir() : std::string();
}

// Takes the story id as a parameter instead of asking novelMgr. The role's stored name goes along
// with whichever part is reset.
void RoleMgr::ResetRoleConfig(int novelId, const std::string& roleId, const std::string& key) {
    LocalStorage::Remove(LocalStorageKeys::GetRoleResKey(novelId, roleId, key));
    LocalStorage::Remove(LocalStorageKeys::GetRoleNameKey(novelId, roleId));
}

std::string RoleMgr::GetRoleResKey(const std::string& roleId, const std::string& resKey) const {
    return LocalStorageKeys::GetRoleResKey(novelMgr ? novelMgr->GetId() : 0, roleId, resKey);
}

std::string RoleMgr::GetRoleNameKey(const std::string& roleId) const {
    return LocalStorageKeys::GetRoleNameKey(novelMgr ? novelMgr->GetId() : 0, roleId);
}

std::string RoleMgr::Stored(const std::string& roleId, const std::string& resKey) const {
    return LocalStorage::GetString(GetRoleResKey(roleId, resKey));
}

void RoleMgr::InitRoleConfig() {
    const std::string path = ResDir() + ROLE_CONFIG_FILE;
    // Without a file of its own the story must not keep the last story's roles.
    roleConfig.reset();
    if (!StoryFiles::Exists(path)) {
        engine::LogWarning("RoleMgr: " + path + " is missing; the story has no roles");
        return;
    }
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check catches.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(StoryFiles::Read(path), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        engine::LogError("RoleMgr: " + path + " is no JSON object; the story has no roles");
        return;
    }
    roleConfig = std::move(parsed);
}

void RoleMgr::ClearRoleConfig() {
    roleConfig.reset();
}

// Forgets the player's choices for multi-skin roles only; other roles keep their stored parts and
// name. It walks the loaded config, so it must run before ClearRoleConfig.
void RoleMgr::ResetRoleConfigToDB() {
    if (!roleConfig) return;
    const int novelId = novelMgr ? novelMgr->GetId() : 0;
    for (const auto& [roleId, entry] : roleConfig->items()) {
        if (!entry.is_object() || ScriptValue::Text(entry, "multiple_skin") != "1") continue;
        for (const char* key : ROLE_RES_KEYS) ResetRoleConfig(novelId, roleId, key);
    }
}

std::optional<NovelRole> RoleMgr::GetRoleConfigById(const std::string& roleId) const {
    if (!roleConfig) return std::nullopt;
    auto it = roleConfig->find(roleId);
    // A missing, null or empty-string entry counts as no role and stays silent. This test comes
    // before the object check so that only other malformed entries are logged.
    if (it == roleConfig->end() || it->is_null() ||
        (it->is_string() && it->get_ref<const std::string&>().empty()))
        return std::nullopt;
    if (!it->is_object()) {
        engine::LogWarning("RoleMgr: the entry of role " + roleId + " is no object");
        return std::nullopt;
    }
    NovelRole role;
    role.name = ScriptValue::Text(*it, "name");
    role.body = ScriptValue::Text(*it, "body");
    role.cloth = ScriptValue::Text(*it, "cloth");
    role.hair = ScriptValue::Text(*it, "hair");
    role.multipleSkin = ScriptValue::Text(*it, "multiple_skin");
    role.gender = ScriptValue::Text(*it, "gender");
    return role;
}

std::string RoleMgr::GetRoleResDir(const std::string& roleId) const {
    if (!StoryFiles::IsSafePathPart(roleId)) {
        engine::LogWarning("RoleMgr: role id \"" + roleId +
                           "\" would leave the role folder; nothing is loaded");
        return {};
    }
    return ResDir() + "images/role/" + roleId;
}

// An empty result means the role id or the name was refused. The layer brings its own slashes:
// role "12", layer "/body/" and name "a_1_3" give "images/role/12/body/a_1_3" below ResDir().
std::string RoleMgr::LayerPath(const std::string& roleId, const char* layer, const std::string& name,
                               const std::string& what) const {
    const std::string dir = GetRoleResDir(roleId);
    if (dir.empty()) return {};
    if (!StoryFiles::IsSafePathPart(name)) {
        engine::LogWarning("RoleMgr: the " + what + " \"" + name + "\" of role " + roleId +
                           " would leave its folder; nothing is loaded");
        return {};
    }
    return dir + layer + name;
}

// A multi-skin role takes its body from storage alone, so the name is empty until a choice has
// been stored.
std::string RoleMgr::GetBodyResName(const std::string& roleId, const NovelRole& role) const {
    if (role.multipleSkin != "1") return role.body;
    return Stored(roleId, "body");
}

// The style is the third field of the body name: "a_1_3" gives "3", while "a_1" has too few fields
// and gives an empty style.
std::string RoleMgr::GetRoleSkinStyle(const std::string& roleId, const NovelRole& role) const {
    const std::vector<std::string> fields = Fields(GetBodyResName(roleId, role));
    return fields.size() >= 3 ? fields[2] : std::string();
}

std::string RoleMgr::GetBodyPath(const std::string& roleId, const NovelRole& role) const {
    return LayerPath(roleId, "/body/", GetBodyResName(roleId, role), "body");
}

std::string RoleMgr::GetFacePath(const std::string& roleId, const NovelRole& role,
                                 const std::string& faceId) const {
    return LayerPath(roleId, "/face/", faceId + "_" + GetRoleSkinStyle(roleId, role), "face");
}

// The cloth named by the chat line wins over the stored choice, and the config's cloth comes last,
// for single-skin roles only.
std::string RoleMgr::GetClothPath(const std::string& roleId, const NovelRole& role,
                                  const std::string& chatClothId) const {
    const std::string skin = GetRoleSkinStyle(roleId, role);
    const std::string stored = Stored(roleId, "cloth");
    std::string name;
    if (role.multipleSkin == "1") {
        name = (chatClothId.empty() ? stored : chatClothId) + "_" + skin;
    } else if (!chatClothId.empty()) {
        // A name of three or more fields is already a full cloth image name.
        name = Fields(chatClothId).size() > 2 ? chatClothId : chatClothId + "_" + skin;
    } else {
        // The config holds a complete image name, so the style is added only to a stored choice.
        name = stored.empty() ? role.cloth : stored + "_" + skin;
    }
    return LayerPath(roleId, "/cloth/", name, "cloth");
}

std::string RoleMgr::GetHairPath(const std::string& roleId, const NovelRole& role) const {
    const std::string stored = Stored(roleId, "hair");
    const std::string name = (role.multipleSkin != "1" && stored.empty())
                                 ? role.hair
                                 : stored + "_" + GetRoleSkinStyle(roleId, role);
    return LayerPath(roleId, "/hair/", name, "hair");
}

// A stored name wins even when no config is loaded; an unknown role without one gives an empty
// string.
std::string RoleMgr::GetRoleName(const std::string& roleId) const {
    std::string stored = LocalStorage::GetString(GetRoleNameKey(roleId));
    if (!stored.empty()) return stored;
    auto role = GetRoleConfigById(roleId);
    return role ? role->name : std::string();
}

// Replaces markers such as "[12]" with that role's name. In "Hi [12]!" the bracket is at 3 and end
// stops at 6, so the id is the two characters from 4 and copying resumes at 7. A marker for an
// unknown role vanishes from the text.
std::string RoleMgr::FormatContentWithRoleName(const std::string& content) const {
    std::string out;
    out.reserve(content.size());
    size_t i = 0;
    while (i < content.size()) {
        if (content[i] == '[') {
            size_t end = i + 1;
            while (end < content.size() && IsDigit(content[end])) ++end;
            if (end > i + 1 && end < content.size() && content[end] == ']') {
                out += GetRoleName(content.substr(i + 1, end - i - 1));
                // Continues behind the marker, so brackets inside an inserted name are not
                // expanded again.
                i = end + 1;
                continue;
            }
        }
        // A bracket that starts no marker is copied alone and scanning moves on by one, so "[]"
        // stays as written and "[[12]" still has its inner marker replaced.
        out += content[i++];
    }
    return out;
}

// An empty name also counts as special. Only ASCII letters, digits and "_" pass, so a space or an
// accented letter gives true.
bool RoleMgr::IsNameContainSpecialChar(const std::string& name) {
    if (name.empty()) return true;
    return !std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_';
    });
}

// A name is invalid when a role in the config already bears it, compared through Lower. Names held
// in storage are not looked at, and without a config no name is rejected.
bool RoleMgr::isInvalidName(const std::string& name) const {
    if (!roleConfig) return false;
    const std::string wanted = Lower(name);
    for (const auto& [roleId, entry] : roleConfig->items()) {
        if (entry.is_object() && Lower(ScriptValue::Text(entry, "name")) == wanted) return true;
    }
    return false;
}

ChatNovelRoleMgr& ChatNovelRoleMgr::Inst() {
    return LazyInst<ChatNovelRoleMgr>();
}

// Points novelMgr at the chat story manager, so the resource directory and the id in storage keys
// come from there.
void ChatNovelRoleMgr::InitMgr() {
    novelMgr = &ChatNovelMgr::Inst();
}
