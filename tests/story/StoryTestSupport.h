#pragma once
// Tiny stories on disk for the story managers' tests: a story directory under
// the test's data directory written from a few JSON texts, records of the
// three kinds, and the story layer's slots emptied around each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "model/Novel.h"
#include "storage/PathUtil.h"
#include "story/NovelUtils.h"
#include "story/StorySlots.h"
#include "support/TestEnv.h"

namespace storytest {

using Json = nlohmann::json;

// One chat of a script: the four required integers, then whatever `extra` sets.
inline Json Chat(int type, Json extra = Json::object()) {
    Json chat = {{"chat_type", type}, {"select_id", 0}, {"scene_bg_around", 0}, {"scene_bg_motion", 0}};
    for (auto& [key, value] : extra.items()) chat[key] = value;
    return chat;
}

inline NovelPtr MakeNovel(int id, NovelType type = NovelType::Interactive, int latestChapter = 3) {
    auto novel = std::make_shared<Novel>();
    novel->id = id;
    novel->title = "Story " + std::to_string(id);
    novel->novelType = type;
    novel->latestChapter = latestChapter;
    novel->novelVersion = 7;
    return novel;
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Story directories for a fixture, and the story slots and preloading list
// kept from leaking between tests.
class StoryFixture {
protected:
    StoryFixture() { Forget(); }
    ~StoryFixture() { Forget(); }
    static void Forget() {
        StorySlots::Clear();
        NovelUtils::preloadingNovelIdList.clear();
    }

    // A story directory "books/<name>" (no trailing slash) holding the given files.
    std::string StoryDir(const std::string& name, const std::map<std::string, std::string>& files = {}) {
        const std::string dir = PathUtil::DataPath() + "books/" + name;
        std::filesystem::create_directories(dir);
        for (const auto& [path, text] : files) WriteText(dir + "/" + path, text);
        return dir;
    }
    // A chapter's two files: chats and, when given, choices.
    static std::map<std::string, std::string> Chapter(int index, const Json& chats,
                                                      const Json& selects = nullptr) {
        const std::string nn = index < 10 ? "0" + std::to_string(index) : std::to_string(index);
        std::map<std::string, std::string> files{{"data/cp_chat_" + nn + ".json", chats.dump()}};
        if (!selects.is_null()) files["data/cp_select_" + nn + ".json"] = selects.dump();
        return files;
    }
    static std::map<std::string, std::string> Merge(std::map<std::string, std::string> a,
                                                    const std::map<std::string, std::string>& b) {
        a.insert(b.begin(), b.end());
        return a;
    }
};

class StoryTest : public qmtest::EngineTest, public StoryFixture {};

}  // namespace storytest
