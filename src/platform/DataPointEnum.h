#pragma once
// Marketing event names (attribution and app analytics); each constant is its value in upper case.

struct DataPointEnum {
    static constexpr const char* USER_LOGIN = "user_login";
    static constexpr const char* SIGN_REWARD_GET = "sign_reward_get";
    static constexpr const char* READ_DUARTION_MORE_THAN_20MIN = "read_duartion_more_than_20min";
    static constexpr const char* GET_ACHIEVEMENT_REWARD = "get_achievement_reward";
    static constexpr const char* READ_OVER = "read_over";
    static constexpr const char* PAY_SUCCESS = "pay_success";
    static constexpr const char* START_WATCH_VIDEO = "start_watch_video";
    static constexpr const char* VIDEO_SHOW_SUCCESS = "video_show_success";
    static constexpr const char* FINISH_WATCH_VIDEO = "finish_watch_video";
    static constexpr const char* CLICK_NOVEL_LIKE_BTN = "click_novel_like_btn";
    static constexpr const char* SUBSCRIBE_BUY_SUCCESS = "subscribe_buy_success";
};
