/*
 * Maps service JSON onto a story and its chapter packages. Novel::FromJson reads the chapter array
 * through JsonMap, which calls ChapterResItem::FromJson for each element that is not null. Fields
 * are assigned one after another, so a value of the wrong kind throws midway and leaves the
 * earlier fields already changed.
 */
#include "model/Novel.h"

#include "model/JsonMap.h"

void ChapterResItem::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "chapterNum", chapterNum);
    JsonMap::Read(j, "url", url);
    JsonMap::Read(j, "md5", md5);
    JsonMap::Read(j, "content", content);
    JsonMap::Read(j, "isLock", isLock);
}

void Novel::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "id", id);
    JsonMap::Read(j, "chapter", chapter);
    JsonMap::Read(j, "title", title);
    JsonMap::Read(j, "iconUrl", iconUrl);
    JsonMap::Read(j, "resUrl", resUrl);
    JsonMap::Read(j, "category", category);
    JsonMap::Read(j, "md5", md5);
    JsonMap::Read(j, "dataUrl", dataUrl);
    JsonMap::Read(j, "dataMd5", dataMd5);
    JsonMap::Read(j, "isEnd", isEnd);
    JsonMap::Read(j, "updateTime", updateTime);
    JsonMap::Read(j, "novelVersion", novelVersion);
    JsonMap::Read(j, "bgUrl", bgUrl);
    JsonMap::Read(j, "bannerUrl", bannerUrl);
    JsonMap::Read(j, "introduction", introduction);
    JsonMap::Read(j, "voteNum", voteNum);
    JsonMap::Read(j, "shareNum", shareNum);
    JsonMap::Read(j, "latestChapter", latestChapter);
    // The number is cast without a check against the enumerators, so 7 would be kept as it is;
    // showTag and categoryType behave the same way.
    JsonMap::Read(j, "novelType", novelType);
    JsonMap::Read(j, "ticketCount", ticketCount);
    JsonMap::Read(j, "diamondCount", diamondCount);
    // Read leaves a price untouched when its key is missing or null, so the number alone cannot
    // tell an unknown price from 0. With "ticketCount": 0 the flag becomes true; without the key
    // it becomes false, even if ticketCount still holds an older value.
    hasTicketCount = JsonMap::Has(j, "ticketCount");
    hasDiamondCount = JsonMap::Has(j, "diamondCount");
    JsonMap::Read(j, "isNew", isNew);
    JsonMap::Read(j, "isNewChapter", isNewChapter);
    JsonMap::Read(j, "weight", weight);
    JsonMap::Read(j, "newUserFree", newUserFree);
    JsonMap::Read(j, "freeStartTime", freeStartTime);
    JsonMap::Read(j, "freeEndTime", freeEndTime);
    JsonMap::Read(j, "timeRemaining", timeRemaining);
    JsonMap::Read(j, "limitFreeTotalTime", limitFreeTotalTime);
    JsonMap::Read(j, "limitFreeTime", limitFreeTime);
    JsonMap::Read(j, "dayPass", dayPass);
    JsonMap::Read(j, "showTag", showTag);
    JsonMap::Read(j, "categoryType", categoryType);
    JsonMap::Read(j, "overTurn", overTurn);
}
