/*
 * Reads the wardrobe file of the interactive story and sorts its offers by chapter, then tracks
 * which hair and cloth offers the reader has reached. InitCloakRoomConfig opens the chapters up to
 * chapterIndex in one pass; each later SetChapterIndex adds the offers of the chapter it names.
 * The two may come in either order, since an index set before the file is read is kept and used by
 * that read.
 */
#include "story/CloakRoomMgr.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "story/ChapterMgr.h"
#include "story/NovelMgr.h"
#include "story/RoleMgr.h"
#include "story/ScriptValue.h"
#include "story/StoryFiles.h"

namespace {

// The caller makes sure the map is not null. A chapter already entered keeps its first list, so
// reaching it again adds no duplicates.
void AddUnlessThere(std::optional<CloakRoomMgr::OfferMap>& map, const std::string& key,
                    std::vector<CloakRoom> offers) {
    if (!offers.empty() && !map->count(key)) (*map)[key] = std::move(offers);
}

}  // namespace

void CloakRoomMgr::InitCloakRoomConfig() {
    // Filled before the file is read, so a missing or broken file leaves empty maps rather than
    // null ones.
    allCloakRooms.emplace();
    validHairs.emplace();
    validCloths.emplace();
    const std::string path = NovelMgr::Inst().GetResDir() + CLOAKROOM_CONFIG_FILE;
    const std::string text = StoryFiles::Read(path);
    if (text.empty()) return;
    const nlohmann::ordered_json config = nlohmann::ordered_json::parse(text, nullptr, false);
    if (config.is_discarded() || !config.is_object()) {
        engine::LogError("CloakRoomMgr: " + path + " is no JSON object; the story has no wardrobe");
        return;
    }
    for (const auto& [key, offers] : config.items()) {
        if (!offers.is_array()) continue;
        std::vector<CloakRoom> all, hairs, cloths;
        for (const auto& offer : offers) {
            if (!offer.is_object() || ScriptValue::Text(offer, "role_id") != RoleMgr::LEADING_ROLE_ID)
                continue;
            CloakRoom room;
            room.price = ChapterMgr::AdjustOptionPrice(ScriptValue::Text(offer, "price"));
            room.goodsType = ScriptValue::Text(offer, "goodstype");
            room.goodsId = ScriptValue::Text(offer, "goodsid");
            room.roleId = ScriptValue::Text(offer, "role_id");
            room.optionId = ScriptValue::Text(offer, "option_id");
            // Every goods type is kept here; the open maps take only hair and cloth.
            all.push_back(room);
            if (room.goodsType == "hair")
                hairs.push_back(room);
            else if (room.goodsType == "cloth")
                cloths.push_back(room);
        }
        (*allCloakRooms)[key] = std::move(all);
        // A key that does not parse counts as chapter 0. With chapterIndex 3 the keys "0" to "3"
        // open at once, while "4" waits for SetChapterIndex.
        const int chapter = ScriptValue::ParseInt32(key).value_or(0);
        if (chapterIndex >= chapter) {
            AddUnlessThere(validHairs, key, std::move(hairs));
            AddUnlessThere(validCloths, key, std::move(cloths));
        }
    }
}

void CloakRoomMgr::ResetCloakRoomConfig() {
    chapterIndex = 0;
    allCloakRooms.reset();
    validHairs.reset();
    validCloths.reset();
}

void CloakRoomMgr::SetChapterIndex(int index) {
    chapterIndex = index;
    UpdateCurCloakRooms();
}

void CloakRoomMgr::UpdateCurCloakRooms() {
    const std::string key = std::to_string(chapterIndex);
    if (!validHairs || !validCloths || !allCloakRooms) return;
    auto it = allCloakRooms->find(key);
    if (it == allCloakRooms->end()) return;
    std::vector<CloakRoom> hairs, cloths;
    for (const CloakRoom& room : it->second) {
        if (room.goodsType == "hair")
            hairs.push_back(room);
        else if (room.goodsType == "cloth")
            cloths.push_back(room);
    }
    AddUnlessThere(validHairs, key, std::move(hairs));
    AddUnlessThere(validCloths, key, std::move(cloths));
}
