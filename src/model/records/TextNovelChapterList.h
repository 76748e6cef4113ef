#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

// One chapter of a text story.
struct TextNovelChapter {
    int32_t id = 0;  // the story's id
    int32_t chapterId = 0;
    std::string chapterName;
    std::string contentUrl;
    int32_t index = 0;  // from 1
    int32_t vip = 0;    // not 0: must be unlocked

    void FromJson(const nlohmann::json& j);
    nlohmann::json ToJson() const;
};

// One page of a text story's chapter list; also the cached page file.
struct TextNovelChapterList {
    std::vector<TextNovelChapter> list;
    int32_t count = 0;

    void FromJson(const nlohmann::json& j);
    nlohmann::json ToJson() const;
};
