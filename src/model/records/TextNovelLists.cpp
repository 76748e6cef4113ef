/*
 * Reads the text and chat lists; both have the same shape, so one record type serves both keys.
 */
#include "model/records/TextNovelLists.h"

#include "model/JsonMap.h"

void TextNovelList::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "list", list);
    JsonMap::Read(j, "count", count);
}

void TextNovelLists::FromJson(const nlohmann::json& j) {
    JsonMap::Read(j, "textNovel", textNovel);
    JsonMap::Read(j, "chatNovel", chatNovel);
}
