#pragma once
// Catalogue answers: the home answer, story lists and categories.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "model/Novel.h"
#include "model/records/CategoryShowType.h"

// One home section, one page of a category list, or a list of requested stories.
struct NovelList {
    std::vector<NovelPtr> list;
    int32_t count = 0;
    std::string icon;
    std::string name;
    int32_t showType = 0;  // CategoryShowType

    void FromJson(const nlohmann::json& j);
};

struct RecommendNovelList {
    std::vector<NovelPtr> list;
    int32_t count = 0;

    void FromJson(const nlohmann::json& j);
};

struct TabSwitch {
    int32_t chatnovel = 0;

    void FromJson(const nlohmann::json& j);
};

struct NovelCategory {
    int32_t showType = 0;  // CategoryShowType
    std::string category;

    void FromJson(const nlohmann::json& j);
};

struct NovelCategoryList {
    std::vector<NovelCategory> list;
    int32_t count = 0;

    void FromJson(const nlohmann::json& j);
};

// The home answer.
struct NovelLists {
    std::vector<NovelList> category;
    RecommendNovelList recommend;
    TabSwitch setting;
    NovelCategoryList categoryPage;
    int32_t unixTime = 0;

    void FromJson(const nlohmann::json& j);
};
