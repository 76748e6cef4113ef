#pragma once
// Between the screens and the service client: each catalogue request calls one
// NetMgr operation with the catalogue's fixed parameters, stores the answer in
// HomeData and then calls the caller back (callbacks may be empty; exactly one
// runs, later, on the main thread; a failed request leaves the cache as it was).
// Also the colours of category tags and story covers, kept per word and per
// story for the life of the process, and the list of installed stories.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/GuiTypes.h"
#include "model/Novel.h"
#include "model/records/BannerList.h"
#include "model/records/NovelLists.h"
#include "model/records/TextNovelLists.h"

class HomeControl {
public:
    HomeControl() = delete;

    using Failure = std::function<void(const std::string& message)>;
    using SilentFailure = std::function<void()>;
    template <typename T>
    using Success = std::function<void(std::shared_ptr<T>)>;

    static constexpr int NEW_USER = 0;

    // The home answer; stored with HomeData::SetNovelLists before the callback.
    static void GetNovelList(Success<NovelLists> successCb = nullptr, Failure failCb = nullptr);
    // Type 1 is kept as the Stories banners, type 2 as the Novels banners; others only reach the callback.
    static void GetBannerList(int bannerType, Success<BannerList> successCb = nullptr,
                              Failure failCb = nullptr);
    static void GetTextNovelList(Success<TextNovelLists> successCb = nullptr, Failure failCb = nullptr);
    // The record gets its show tag but does not enter the story index.
    static void GetNovelDetail(int novelId, Success<Novel> successCb = nullptr, Failure failCb = nullptr);
    static void GetCategoryList(Success<NovelCategoryList> successCb = nullptr, Failure failCb = nullptr);
    // One page of a Category-tab list; isClear asks for page 1 and replaces what the category held.
    // An answer without data is a failure: the cache and the paging state stay as they were.
    static void GetCategoryNovelList(const NovelCategory& novelCategory, bool isClear,
                                     std::function<void(const std::string& category)> successCb = nullptr,
                                     SilentFailure failCb = nullptr);
    // One page of a home section's list (the "more" and weekly lists).
    static void GetCategoryNovelListInStory(const std::string& category, bool isClear,
                                            std::function<void()> successCb = nullptr,
                                            SilentFailure failCb = nullptr);
    // The records of the recent books. With no recent ids nothing is sent and no callback runs.
    static void GetLastReadNovelList(std::function<void()> successCb = nullptr,
                                     SilentFailure failCb = nullptr);
    // The installed stories under "books", each with its size and last change; none when nothing is
    // installed. The scan runs as a routine of `owner`: stopping the owner's routines (a destroyed
    // component stops its own) stops the scan, and then neither callback runs.
    static void GetLocalNovelListAsync(
        const void* owner, std::function<void(std::optional<std::vector<NovelPtr>>)> successCb = nullptr,
        SilentFailure failCb = nullptr);

    // One colour per non-empty tag word of a story's comma-separated category text.
    static std::vector<gui::Color> FetchCategoryRandomColor(const std::string& category);
    // The cover background colour kept for the story id.
    static gui::Color FetchNovelBgColor(int id);

    // The story id of an installed directory ("novel_<id>" or "novel_<id>_<md5>"),
    // as decimal text; none when the name holds no number there.
    static std::optional<std::string> NovelIdFromDirName(const std::string& name);

private:
    static void RequestCategoryPage(int categoryType, int showType, const std::string& category, bool isClear,
                                    std::function<void()> merged, SilentFailure failCb);
};
