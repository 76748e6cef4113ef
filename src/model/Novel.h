#pragma once
// One story as the service describes it, mapped from its JSON by field name.
// Catalogue lists, the cache and the story managers share one record per story
// (NovelPtr), so a change made by one of them is seen by all.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "model/records/CategoryShowType.h"
#include "storage/FileUtil.h"

enum class NovelType : int32_t {
    Interactive = 0,
    Text = 1,
    Chat = 2,
};

// The tag shown on a story's cover.
enum class ShowTagType : int32_t {
    None = 1,
    Free = 2,
    NewChapter = 3,
    NewBook = 4,
};

// One downloadable package of a story.
struct ChapterResItem {
    std::string chapterNum;  // decimal chapter number, or "config"
    std::string url;
    std::string md5;      // lower-case hexadecimal
    std::string content;  // shown when the chapter must be unlocked
    int32_t isLock = 0;   // 1: reading it needs a ticket

    void FromJson(const nlohmann::json& j);
};

struct Novel {
    int32_t id = 0;
    std::vector<ChapterResItem> chapter;
    std::string title;
    std::string iconUrl;
    std::string resUrl;
    std::string category;
    std::string md5;
    std::string dataUrl;
    std::string dataMd5;
    int32_t isEnd = 0;
    std::string updateTime;
    int32_t novelVersion = 0;
    std::string bgUrl;
    std::string bannerUrl;
    std::string introduction;
    int32_t voteNum = 0;
    int32_t shareNum = 0;
    int32_t latestChapter = 0;
    NovelType novelType = NovelType::Interactive;
    int32_t ticketCount = 0;
    int32_t diamondCount = 0;
    // Whether each price is known: a service record that leaves one out makes it unknown, not 0.
    bool hasTicketCount = true;
    bool hasDiamondCount = true;
    int32_t isNew = 0;
    int32_t isNewChapter = 0;
    int32_t weight = 0;
    int32_t newUserFree = 0;
    int32_t freeStartTime = 0;
    int32_t freeEndTime = 0;
    int32_t timeRemaining = 0;
    int32_t limitFreeTotalTime = 0;
    int32_t limitFreeTime = 0;
    int32_t dayPass = 0;
    ShowTagType showTag = static_cast<ShowTagType>(0);
    LocalNovelDir localNovelDir;  // filled locally, never read from an answer
    CategoryShowType categoryType = static_cast<CategoryShowType>(0);
    int32_t overTurn = 1;

    // Maps the fields present in j; throws JsonMapError on a value of the wrong kind.
    void FromJson(const nlohmann::json& j);
};

using NovelPtr = std::shared_ptr<Novel>;
