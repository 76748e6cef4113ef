#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "model/Novel.h"

struct TextNovelList {
    std::vector<NovelPtr> list;
    int32_t count = 0;

    void FromJson(const nlohmann::json& j);
};

// The text and chat story lists of the Novels tab.
struct TextNovelLists {
    TextNovelList textNovel;
    TextNovelList chatNovel;

    void FromJson(const nlohmann::json& j);
};
