#pragma once
// The envelope of every service answer: errno 0 is success, errmsg says why
// not, data is the payload (null when the answer carried none).
#include <cstdint>
#include <memory>
#include <string>

#include "model/JsonMap.h"
#include "model/Novel.h"
#include "model/records/AchievementList.h"
#include "model/records/BannerList.h"
#include "model/records/CheckInData.h"
#include "model/records/LoginData.h"
#include "model/records/NewVersionCfgs.h"
#include "model/records/NovelLists.h"
#include "model/records/TextNovelChapterList.h"
#include "model/records/TextNovelLists.h"
#include "model/records/UploadData.h"

template <typename T>
struct ServiceRsp {
    std::shared_ptr<T> data;
    std::string errmsg;
    int32_t errNo = 0;  // JSON key "errno" (a macro name in C++)

    void FromJson(const nlohmann::json& j) {
        JsonMap::Read(j, "data", data);
        JsonMap::Read(j, "errmsg", errmsg);
        JsonMap::Read(j, "errno", errNo);
    }
};

using NovelListRsp = ServiceRsp<NovelLists>;
using TextNovelListRsp = ServiceRsp<TextNovelLists>;
using BannerListRsp = ServiceRsp<BannerList>;
using CategoryNovelListRsp = ServiceRsp<NovelList>;
using CategoryListRsp = ServiceRsp<NovelCategoryList>;
using TextNovelChapterListRsp = ServiceRsp<TextNovelChapterList>;
using TextNovelContentRsp = ServiceRsp<std::string>;
using CheckInRsp = ServiceRsp<CheckInData>;
using NovelDetailsRsp = ServiceRsp<Novel>;
using AchievementListRsp = ServiceRsp<AchievementList>;
using LoginRsp = ServiceRsp<LoginData>;
using UploadDataRsp = ServiceRsp<UploadData>;
using NewVersionRsp = ServiceRsp<NewVersionCfgs>;
