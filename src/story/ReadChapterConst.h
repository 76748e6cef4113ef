/*
 * Gives names to the codes of a chapter script, so that code handling a chat line can compare
 * against a constant instead of a bare number. The class cannot be constructed and holds no state.
 */
#pragma once
// Values of the chat fields of a chapter script. Chat type 5 and unlisted
// types have no constant: no box is made for them.
#include <string>

class ReadChapterConst {
public:
    ReadChapterConst() = delete;

    // The two mind values are text while the other constants are integers, so a comparison needs
    // the field read as a string. Being inline, they have one definition however many sources
    // include the header.
    static inline const std::string MIND_SAY = "0";
    static inline const std::string MIND_HEART = "1";

    static constexpr int CHAT_TYPE_INTRO = 0;
    static constexpr int CHAT_TYPE_ASIDE = 1;
    static constexpr int CHAT_TYPE_DIALOG = 2;
    static constexpr int CHAT_TYPE_ROLE = 3;
    static constexpr int CHAT_TYPE_NAME = 4;
    static constexpr int CHAT_TYPE_PHONE = 6;
    static constexpr int CHAT_TYPE_MESSAGE = 7;

    static constexpr int SCENE_BG_AROUND_FALSE = 0;
    static constexpr int SCENE_BG_AROUND_TRUE = 1;
    static constexpr int SCENE_BG_MOTION_FALSE = 0;
    static constexpr int SCENE_BG_MOTION_TRUE = 1;

    static constexpr int FAR_SCENE_CHAT = 0;
    static constexpr int NEAR_SCENE_CHAT = 1;

    static constexpr int NO_EFFECT = 0;
    static constexpr int SUNLIGHT = 1;
    static constexpr int RAIN = 2;
    static constexpr int SNOW = 3;
    static constexpr int HUNDER_LIGHTNING = 4;

    static constexpr int NO_SHOCK = 0;
    static constexpr int LONG_SHOCK = 1;
    static constexpr int MEDIUM_SHOCK = 2;
    static constexpr int SHORT_SHOCK = 3;
};
