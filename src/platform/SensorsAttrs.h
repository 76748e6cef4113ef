#pragma once
// Property names of analytics events.

struct SensorsAttrs {
    static constexpr const char* NOVEL_ID = "novelId";
    static constexpr const char* NOVEL_NAME = "novel_name";
    static constexpr const char* NOVEL_VERSION = "novel_version";
    static constexpr const char* NOVEL_CHAPTER = "chapter";
    static constexpr const char* NOVEL_CHAPTER_ID = "chapterid";
    static constexpr const char* NOVEL_CHAT_ID = "chatId";
    static constexpr const char* GOODS_ID = "goods_id";
    static constexpr const char* OPTION_ID = "optionId";
    static constexpr const char* OPTION_CONTENT = "optionContent";
    static constexpr const char* SWITCH = "switch";
    static constexpr const char* SC = "sc";
    static constexpr const char* COUNT = "count";
    static constexpr const char* MISSION_STATUS_ID = "mission_id";
    static constexpr const char* MISSION_STATUS_DESC = "desc";
    static constexpr const char* MISSION_STATUS_CAN_RECEIVE = "can_receive";
    static constexpr const char* MISSION_STATUS_RECEIVED = "received";
    static constexpr const char* DURATION = "duration";
    static constexpr const char* NAME = "name";
    static constexpr const char* PURCHASE_SC_TYPE = "purchase_sc_type";
    static constexpr const char* PURCHASE_TYPE = "purchase_type";
    static constexpr const char* PURCHASE_PRICE = "purchase_price";
    static constexpr const char* PURCHASE_PRODUCTID = "purchase_productid";
    static constexpr const char* PURCHASE_ORDER_ID = "purchase_order_id";
    static constexpr const char* TYPE = "type";
    static constexpr const char* STARTUP_LOAD_NOVEL = "startup_load_novel";
    static constexpr const char* NOVEL_RES_NAME = "novel_res_name";
    static constexpr const char* DAY = "day";
    static constexpr const char* RECOMMEND_NOVEL = "recommend_novel";
    static constexpr const char* DIAMONDS = "diamonds";
    static constexpr const char* TICKET_COUNT = "ticketCount";
    static constexpr const char* DIAMOND_COUNT = "diamondCount";
    static constexpr const char* PRICE = "price";
    static constexpr const char* BANNER_ID = "banner_id";
    static constexpr const char* SOURCE = "source";
    static constexpr const char* DAY_OF_WEEK = "day_of_week";
    static constexpr const char* AGE = "age";
    static constexpr const char* GENDER = "gender";
    static constexpr const char* STORYTYPE = "storytype";
    static constexpr const char* ACHIEVEMENTID = "achievementid";
    static constexpr const char* ACHIEVEMENTLEVEL = "achievementlevel";
    static constexpr const char* ISVIP = "isvip";
    static constexpr const char* AVATAR = "avatar";
};
