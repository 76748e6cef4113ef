#pragma once
// Writes one chapter's chat file and choice file. The builder carries the
// current scene (background and music) onto every chat, because an empty
// music id stops the music and the stories want it to play on.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace samplegen {

enum ChatType { INTRO = 0, ASIDE = 1, DIALOG = 2, ROLE_PICK = 3, NAME_INPUT = 4, PHONE = 6, MESSAGE = 7 };

struct Option {
    std::string key = "";
    std::string content = "";
    std::string nextId = "";
    std::string price = "";  // "" free, "0" rewarded ad (looks), a number: diamonds
    std::string goodsType = "";
    std::string goodsId = "";
    std::string soundId = "";
};

class ScriptBuilder {
public:
    explicit ScriptBuilder(int firstId) : nextId(firstId) {}

    void Scene(const std::string& bg, const std::string& bgm) {
        sceneBg = bg;
        sceneBgm = bgm;
    }
    // Adds a chat with the next id and returns it; extra members are merged in.
    std::string Add(int type, const std::string& roleId, const std::string& content,
                    const nlohmann::json& extra = nlohmann::json::object());
    // The id the next Add will use (for next_id links written ahead).
    std::string PeekId(int ahead = 0) const { return std::to_string(nextId + ahead); }
    // Adds a choice and returns its select id.
    int Choice(const std::vector<Option>& options);
    // Sets a member of an already added chat (links that point forward).
    void Set(const std::string& chatId, const std::string& member, const nlohmann::json& value);

    std::string ChatFile() const { return chats.dump(1); }
    std::string SelectFile() const { return selects.dump(1); }

private:
    int nextId;
    int nextSelect = 1;
    std::string sceneBg, sceneBgm;
    nlohmann::json chats = nlohmann::json::object();
    nlohmann::json selects = nlohmann::json::object();
};

}  // namespace samplegen
