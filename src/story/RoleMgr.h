#pragma once
// The current story's characters ("roles"): their configured names and looks
// from "config/story_cfg_role.json", the names and looks the user chose (in
// the key-value store, per story and role), the image paths of a role's four
// layers with its skin applied, the leading role, the rules for names the user
// types, and role references in script texts.
//
// Model: roleConfig is the parsed file of the bound story manager's story,
// null until read and after clearing; a record is made afresh on each lookup.
// RoleMgr::Inst is bound to NovelMgr::Inst, ChatNovelRoleMgr::Inst to
// ChatNovelMgr::Inst, so each kind reads its own story's files and keys.
//
// Image paths carry no extension (the role image caches add ".png"). A name
// put into a path (role id, body, face, cloth, hair) that would leave its
// folder gives no path at all: the layer then loads nothing. Main thread only.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/Singleton.h"

class NovelMgr;

struct NovelRole {
    std::string name;
    std::string body;
    std::string cloth;
    std::string hair;
    std::string multipleSkin;  // "1": the user chooses the look
    std::string gender;        // "male", anything else counts as female
};

class RoleMgr : public engine::Singleton<RoleMgr> {
public:
    static constexpr const char* ROLE_CONFIG_FILE = "config/story_cfg_role.json";
    static inline const std::string LEADING_ROLE_ID = "1110001";

    static RoleMgr& Inst();
    virtual ~RoleMgr() = default;

    std::optional<nlohmann::ordered_json> roleConfig;
    NovelMgr* novelMgr = nullptr;

    virtual void InitMgr();
    // Forgets one look choice (resKey) and the name of a role.
    virtual void ResetRoleConfig(int novelId, const std::string& roleId, const std::string& key);
    virtual std::string GetRoleResKey(const std::string& roleId, const std::string& resKey) const;
    virtual std::string GetRoleNameKey(const std::string& roleId) const;

    // Reads the role file of the bound story; without one the table is cleared.
    void InitRoleConfig();
    void ClearRoleConfig();
    // Forgets the chosen looks and names of every role whose look the user chooses.
    void ResetRoleConfigToDB();

    std::optional<NovelRole> GetRoleConfigById(const std::string& roleId) const;
    const std::optional<nlohmann::ordered_json>& GetRoleConfig() const { return roleConfig; }
    static bool IsLeftRole(const std::string& roleId) { return roleId == LEADING_ROLE_ID; }
    static std::string GetLeadingRoleId() { return LEADING_ROLE_ID; }

    std::string GetRoleResDir(const std::string& roleId) const;
    std::string GetBodyResName(const std::string& roleId, const NovelRole& role) const;
    std::string GetRoleSkinStyle(const std::string& roleId, const NovelRole& role) const;
    std::string GetBodyPath(const std::string& roleId, const NovelRole& role) const;
    std::string GetFacePath(const std::string& roleId, const NovelRole& role,
                            const std::string& faceId) const;
    std::string GetClothPath(const std::string& roleId, const NovelRole& role,
                             const std::string& chatClothId) const;
    std::string GetHairPath(const std::string& roleId, const NovelRole& role) const;

    // The user's name for the role, else its configured one, else "".
    std::string GetRoleName(const std::string& roleId) const;
    // Every reference "[" digits "]" replaced by that role's name; names put in are not scanned again.
    std::string FormatContentWithRoleName(const std::string& content) const;

    static bool IsMale(const NovelRole& role) { return role.gender == "male"; }
    // True unless the name is one or more ASCII letters, digits and "_".
    static bool IsNameContainSpecialChar(const std::string& name);
    // True when the name equals a configured role name, ignoring letter case.
    bool isInvalidName(const std::string& name) const;

protected:
    friend class engine::Singleton<RoleMgr>;
    RoleMgr() = default;

    std::string ResDir() const;
    std::string Stored(const std::string& roleId, const std::string& resKey) const;
    // dir + name when every part may go into a path, else "" (logged).
    std::string LayerPath(const std::string& roleId, const char* layer, const std::string& name,
                          const std::string& what) const;
};

class ChatNovelRoleMgr : public RoleMgr, public engine::Singleton<ChatNovelRoleMgr> {
public:
    static ChatNovelRoleMgr& Inst();
    void InitMgr() override;

private:
    friend class engine::Singleton<ChatNovelRoleMgr>;
    ChatNovelRoleMgr() = default;
};
