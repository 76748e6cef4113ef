#pragma once
// One chat of a chapter script and one option of a choice, as the readers get
// them. Each is a plain record built anew from the parsed chapter files on
// every request, so the caller owns it and may change it freely.
#include <memory>
#include <optional>
#include <string>

struct ChapterChat {
    std::string id;
    std::string sceneBgId;
    std::string mind;
    int chatType = 0;
    int selectId = 0;
    std::string roleId;
    std::string faceId;
    std::string content;
    std::string bgmId;
    std::string soundId;
    int sceneBgAround = 0;
    int sceneBgMotion = 0;
    std::string nextId;
    std::string toast;
    std::string clothId;
    std::optional<int> score;
    std::string scoreRange;
    std::string payToast;
    bool limitTimeChat = false;
    int sceneChatDistance = 0;
    int sceneEffect = 0;
    int shockDuration = 0;
};

using ChapterChatPtr = std::shared_ptr<ChapterChat>;

struct ChapterSelect {
    std::string price;  // diamonds as decimal text, already adjusted; empty: free
    std::string goodsType;
    std::string goodsId;
    std::string content;
    std::string soundId;
    std::string nextId;
    std::string key;  // the option's member name; also its purchase key
};
