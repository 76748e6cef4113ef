#pragma once
// The in-memory catalogue and the service-time estimate.
//
// Model: the cache holds the answer records themselves (NovelPtr), so every
// screen that shows a story reads and changes the same record. allNovelDic
// indexes the first record seen for each id; a category list gathers the
// stories of the home answer and of every page fetched since, each id once.
// Each category list has a set of its ids beside it, so paging to the end of
// a list of n stories costs n lookups, not n²/2 comparisons; the lists are
// changed through HomeData (screens read and sort them), and one whose length
// changed elsewhere is indexed afresh at its next merge. A refresh of many
// stories' tags reads the stored day-pass ends once, not once per story.
// GetUnixTime is the last home answer's time plus the seconds counted since
// Init: one per firing of the 1 s online timer plus every background period,
// measured on the boot clock, so a wall-clock change cannot move it and a
// machine that sleeps meanwhile is not left behind. On the desktop the pause
// is only a lost focus and frames go on, so the timer keeps firing: a resume
// adds only the part of the period the timer did not count.
//
// Main thread only. Init runs at every start-up sequence; the event handlers
// it registers stay for the life of the process.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Singleton.h"
#include "gui/TimerCallback.h"
#include "model/HomeEvents.h"
#include "model/Novel.h"
#include "model/records/BannerList.h"
#include "model/records/NovelLists.h"
#include "model/records/TextNovelLists.h"
#include "story/NovelUtils.h"

struct GameDataChangeEvent;
struct OnAppPauseEvent;
struct OnAppResumeEvent;

// Paging state of one cached category list (local only).
struct CategoryPage {
    int index = 1;  // the next page to ask for; pages count from 1
    bool isCompleted = false;
};

class HomeData : public engine::Singleton<HomeData> {
public:
    static constexpr int PAGE_SIZE = 21;
    static constexpr size_t MAX_LAST_READ = 50;

    // Gives the story helpers the service-time estimate.
    static void FillSlots();

    // Life and events.
    void Init();
    void AddEvent();
    void OnGameDataChange(const GameDataChangeEvent& e);
    void OnAppPause(const OnAppPauseEvent& e);
    void OnAppResume(const OnAppResumeEvent& e);

    // Home answer and lookups.
    void SetNovelLists(const NovelLists& lists);
    const std::vector<NovelList>& GetNovelListList() const { return novelListList; }
    std::shared_ptr<TextNovelLists> GetChatNovelList() const { return chatNovelLists; }
    void SetChatNovelList(std::shared_ptr<TextNovelLists> lists) { chatNovelLists = std::move(lists); }
    std::shared_ptr<BannerList> GetStoryBannerList() const { return storyBannerList; }
    void SetStoryBannerList(std::shared_ptr<BannerList> list) { storyBannerList = std::move(list); }
    std::shared_ptr<BannerList> GetNovelBannerList() const { return novelBannerList; }
    void SetNovelBannerList(std::shared_ptr<BannerList> list) { novelBannerList = std::move(list); }
    const NovelCategoryList& GetCategoryList() const { return categoryList; }
    void SetCategoryList(const NovelCategoryList& list) { categoryList = list; }
    NovelPtr GetRecommendNovel() const { return recommendNovel; }
    void SetRecommendNovel(NovelPtr novel) { recommendNovel = std::move(novel); }
    const std::string& GetWeeklyUpdateCategory() const { return weeklyUpdateCategory; }
    const std::vector<std::string>& GetLastReadNovelIdList() const { return lastReadNovelIdList; }
    const std::vector<NovelPtr>& GetLastReadNovelList() const { return lastReadNovelList; }
    int64_t GetDeviceExistTime() const { return deviceExistTime; }
    int GetDeviceOnlineTime() const { return deviceOnlineTime; }
    int GetUserOnlineTime() const { return userOnlineTime; }

    // The indexed record of that id (decimal text), or null.
    NovelPtr GetNovelById(const std::string& novelId) const;
    // Refreshes the record's show tag, then indexes it unless its id is indexed already.
    void AddNovel(const NovelPtr& novel);
    // Server-time estimate in Unix seconds.
    int64_t GetUnixTime() const { return unixTime + deviceOnlineTime; }

    // Category lists and paging. The returned list stays valid until the category is dropped.
    std::vector<NovelPtr>* GetCategoryNovelList(const std::string& category);
    void SetCategoryNovelList(const std::string& category, const NovelList& data);
    void ClearCategoryNovelDic(const std::string& category);
    void ClearCategoryNovelPageDic(const std::string& category);
    // Never null: a category without paging state gets one at page 1.
    CategoryPage& GetCategoryNovelPage(const std::string& category);
    int GetCategoryNovelPageNum() const { return PAGE_SIZE; }
    void UpdatetCategoryNovelPageIndex(const std::string& category, int count);
    void UpdateLimitFreeCategoryItem();
    void UpdateCategoryNovelDic();
    void SortCategoryNovelList(const std::string& category);
    // Section order: show tag descending, then weight ascending, then id descending.
    static void SortNovelList(std::vector<NovelPtr>& list);

    // Recent books.
    void InitLastReadNovelIdList();
    void AddLastReadNovelIdList(int novelId);
    void AddLastReadNovelList(const std::vector<NovelPtr>& records);
    void SaveLastReadNovelIdList();

    // One firing of the online timer.
    void UpdateOnlineTime();
    // Whole seconds of a background period given in 100-ns ticks: the ticks as a
    // single-precision float over 10,000,000, rounded half to even.
    static int BackgroundSeconds(int64_t ticks);

    // Fields, in the catalogue's declaration order.
    std::vector<NovelList> novelListList;
    std::shared_ptr<TextNovelLists> chatNovelLists;
    std::shared_ptr<BannerList> storyBannerList;
    std::shared_ptr<BannerList> novelBannerList;
    std::vector<std::string> lastReadNovelIdList;
    std::map<std::string, std::vector<NovelPtr>> categoryNovelDic;
    std::map<std::string, CategoryPage> categoryNovelPageDic;
    std::vector<NovelPtr> lastReadNovelList;
    std::map<std::string, NovelPtr> allNovelDic;
    NovelPtr recommendNovel;
    int TabIndex = 0;
    bool isMyNovelListLoadEnd = false;
    int64_t deviceExistTime = 0;
    int deviceOnlineTime = 0;
    int userOnlineTime = 0;
    std::string limitCategory;
    std::string weeklyUpdateCategory;
    int64_t appPauseStartTime = 0;  // local time in 100-ns ticks when the app last went to the background
    int64_t unixTime = 0;
    NovelCategoryList categoryList;

    ~HomeData();

private:
    friend class engine::Singleton<HomeData>;
    HomeData() = default;
    void StartOnlineTimer();
    void StopOnlineTimer();
    gui::TimerCallback OnlineTimerCallback();

    // The ids of a category list and the length of the list they were taken from.
    struct CategoryIds {
        std::unordered_set<int32_t> ids;
        size_t length = 0;
    };
    CategoryIds& IdsOf(const std::string& category, const std::vector<NovelPtr>& list);
    void AddNovel(const NovelPtr& novel, NovelUtils::DayPassEnds& ends);
    std::map<std::string, CategoryIds> categoryIds;

    // Boot-clock reading at the last pause; the background period is measured on it.
    double pauseBootSeconds = 0;
    // Timer firings since the last pause, already in the online counts.
    int secondsCountedWhilePaused = 0;
    bool paused = false;
};
