#pragma once
// The leading role's wardrobe offers of the interactive story, per chapter,
// from "config/cloakroom_config.json", and the offers of the chapters reached.
//
// Model: allCloakRooms holds every kept offer by chapter key (the chapter
// index as decimal text), in file order; validHairs and validCloths hold the
// "hair" and "cloth" offers of the chapters reached, a key only when it has at
// least one. All three are null after a reset and before the first read. A
// chapter once reached keeps its offers until the next reset. Offers of any
// role but the leading one are dropped. The wardrobe always belongs to the
// interactive story (NovelMgr::Inst). Main thread only.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Singleton.h"

struct CloakRoom {
    std::string price;      // adjusted like an option price
    std::string goodsType;  // "hair" or "cloth"
    std::string goodsId;
    std::string roleId;
    std::string optionId;
};

class CloakRoomMgr : public engine::Singleton<CloakRoomMgr> {
public:
    static constexpr const char* CLOAKROOM_CONFIG_FILE = "config/cloakroom_config.json";
    using OfferMap = std::map<std::string, std::vector<CloakRoom>>;

    int chapterIndex = 0;
    std::optional<OfferMap> allCloakRooms;
    std::optional<OfferMap> validHairs;
    std::optional<OfferMap> validCloths;

    void InitCloakRoomConfig();
    void ResetCloakRoomConfig();
    void SetChapterIndex(int index);
    void UpdateCurCloakRooms();
    const std::optional<OfferMap>& GetValidHairs() const { return validHairs; }
    const std::optional<OfferMap>& GetValidCloths() const { return validCloths; }
    bool IsHadData() const { return allCloakRooms && !allCloakRooms->empty(); }

private:
    friend class engine::Singleton<CloakRoomMgr>;
    CloakRoomMgr() = default;
};
