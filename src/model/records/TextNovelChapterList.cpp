/*
 * Converts chapter pages both ways under the same keys, so a page written to the cache can be read
 * back. A field added to FromJson must also go into ToJson, or the cached page loses it.
 */
#include "model/records/TextNovelChapterList.h"

#include "model/JsonMap.h"

void TextNovelChapter::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "id", id);
    JsonMap::Read(j, "chapterId", chapterId);
    JsonMap::Read(j, "chapterName", chapterName);
    JsonMap::Read(j, "contentUrl", contentUrl);
    JsonMap::Read(j, "index", index);
    JsonMap::Read(j, "vip", vip);
}

nlohmann::json TextNovelChapter::ToJson() const {
    nlohmann::json j = nlohmann::json::object();
    j["id"] = id;
    j["chapterId"] = chapterId;
    j["chapterName"] = chapterName;
    j["contentUrl"] = contentUrl;
    j["index"] = index;
    j["vip"] = vip;
    return j;
}

void TextNovelChapterList::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "list", list);
    JsonMap::Read(j, "count", count);
}

nlohmann::json TextNovelChapterList::ToJson() const {
    // Starts as an array so that a page without chapters is written as [] and not null.
    nlohmann::json items = nlohmann::json::array();
    for (const auto& chapter : list) items.push_back(chapter.ToJson());
    nlohmann::json j = nlohmann::json::object();
    j["list"] = std::move(items);
    // Written as held, not recomputed from the list's size.
    j["count"] = count;
    return j;
}
