#include "ScriptBuilder.h"

namespace samplegen {

std::string ScriptBuilder::Add(int type, const std::string& roleId, const std::string& content,
                               const nlohmann::json& extra) {
    std::string id = std::to_string(nextId++);
    nlohmann::json chat = {
        {"chat_type", type},    {"select_id", 0},         {"scene_bg_around", 0},
        {"scene_bg_motion", 0}, {"scene_bg_id", sceneBg}, {"bgm_id", sceneBgm},
        {"role_id", roleId},    {"content", content},     {"mind", "0"},
        {"face_id", ""},        {"sound_id", ""},         {"next_id", ""},
    };
    for (auto it = extra.begin(); it != extra.end(); ++it) chat[it.key()] = it.value();
    chats[id] = chat;
    return id;
}

int ScriptBuilder::Choice(const std::vector<Option>& options) {
    int selectId = nextSelect++;
    nlohmann::json choice = nlohmann::json::object();
    for (const Option& o : options) {
        choice[o.key] = {{"price", o.price},     {"goodstype", o.goodsType}, {"goodsid", o.goodsId},
                         {"content", o.content}, {"sound_id", o.soundId},    {"next_id", o.nextId}};
    }
    selects[std::to_string(selectId)] = choice;
    return selectId;
}

void ScriptBuilder::Set(const std::string& chatId, const std::string& member, const nlohmann::json& value) {
    chats[chatId][member] = value;
}

}  // namespace samplegen
