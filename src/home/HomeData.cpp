/*
 * Keeps the story catalogue, the recent books and the online-time counts in memory and merges each
 * answer into them. A home answer enters through SetNovelLists, which passes every section on to
 * SetCategoryNovelList; that method refreshes tags, indexes the records, appends the stories the
 * category lacked and moves its paging state on. The recent books live twice, as an id list saved
 * in local storage and as a list of records that may lag behind it. Init empties the caches and
 * registers the event handlers, while the one-second timer starts only with a home answer.
 */
#include "home/HomeData.h"

#include <algorithm>
#include <cmath>

#include "economy/AchievementMgr.h"
#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "gui/Timers.h"
#include "model/AppEvents.h"
#include "model/ReadEvents.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "story/NovelUtils.h"

namespace {

// Looks only at the first count entries, so a caller that appends while looping can compare with
// the list as it was before.
bool ListHasId(const std::vector<NovelPtr>& list, size_t count, int id) {
    for (size_t i = 0; i < count && i < list.size(); ++i)
        if (list[i] && list[i]->id == id) return true;
    return false;
}

}  // namespace

// The timer callback captures this, so it must not outlive the object.
HomeData::~HomeData() {
    StopOnlineTimer();
}

void HomeData::Init() {
    deviceOnlineTime = 0;
    userOnlineTime = 0;
    TabIndex = 0;
    isMyNovelListLoadEnd = false;
    novelBannerList.reset();
    novelListList.clear();
    chatNovelLists.reset();
    storyBannerList.reset();
    allNovelDic.clear();
    categoryNovelPageDic.clear();
    categoryNovelDic.clear();
    categoryIds.clear();
    lastReadNovelList.clear();
    AddEvent();
    InitLastReadNovelIdList();
}

void HomeData::AddEvent() {
    // Init can run again, so each handler is dropped before it is registered, which leaves one per
    // event.
    auto& bus = engine::EventBus::Inst();
    bus.Unregister<GameDataChangeEvent>(this);
    bus.Register<GameDataChangeEvent>(this, [this](const GameDataChangeEvent& e) { OnGameDataChange(e); });
    bus.Unregister<OnAppPauseEvent>(this);
    bus.Register<OnAppPauseEvent>(this, [this](const OnAppPauseEvent& e) { OnAppPause(e); });
    bus.Unregister<OnAppResumeEvent>(this);
    bus.Register<OnAppResumeEvent>(this, [this](const OnAppResumeEvent& e) { OnAppResume(e); });
}

void HomeData::OnGameDataChange(const GameDataChangeEvent& e) {
    lastReadNovelList.clear();
    InitLastReadNovelIdList();
    isMyNovelListLoadEnd = false;
    // Only the per-user count restarts. deviceOnlineTime runs on because GetUnixTime adds it to
    // the home answer's time, and zeroing it here would set that estimate back.
    userOnlineTime = 0;
    if (e.isReEnter) return;  // a restart follows and rebuilds everything
    auto& bus = engine::EventBus::Inst();
    bus.Send(MyNovelsListChangeEvent{});
    ReadProgressUpdateEvent progress;
    progress.novelId = -1;
    bus.Send(progress);
}

void HomeData::OnAppPause(const OnAppPauseEvent&) {
    // This wall-clock value is only recorded; OnAppResume measures the period with
    // pauseBootSeconds.
    appPauseStartTime = Util::LocalTicks();
    pauseBootSeconds = engine::Clock::Get().BootSeconds();
    secondsCountedWhilePaused = 0;
    paused = true;
}

void HomeData::OnAppResume(const OnAppResumeEvent&) {
    // A resume without a recorded pause has no period to add.
    if (!paused) return;
    paused = false;
    double elapsed = engine::Clock::Get().BootSeconds() - pauseBootSeconds;
    if (elapsed <= 0) return;
    // For example, 90.4 s away gives 904,000,000 ticks and 90 seconds; if the timer fired 30 times
    // meanwhile, 60 are added to both counts.
    int seconds = BackgroundSeconds(std::llround(elapsed * static_cast<double>(DateTime::TICKS_PER_SECOND)));
    // Frames that went on meanwhile (a lost focus) had the timer count part of it already.
    seconds -= secondsCountedWhilePaused;
    // Rounding down can leave fewer seconds than the timer counted, and the counts must not run
    // backwards.
    if (seconds <= 0) return;
    deviceOnlineTime += seconds;
    userOnlineTime += seconds;
}

// 25,000,000 ticks are 2.5 and give 2, while 35,000,000 are 3.5 and give 4. A float holds 24
// significant bits, so long periods lose their lowest ticks before the division.
int HomeData::BackgroundSeconds(int64_t ticks) {
    float value = static_cast<float>(ticks) / 10000000.0f;
    // The default rounding mode rounds halves to the even neighbour.
    return static_cast<int>(std::nearbyint(value));
}

void HomeData::SetNovelLists(const NovelLists& lists) {
    novelListList = lists.category;
    unixTime = lists.unixTime;

    // The first home answer's time is stored once and later answers measure from it: 1000 stored
    // and 4600 received give a deviceExistTime of 3600 seconds. A negative stored value leaves
    // deviceExistTime unchanged.
    int64_t first = LocalStorage::GetLongInt(LocalStorageKeys::USER_FIRST_UNIX_TIME, 0);
    if (first == 0)
        LocalStorage::SetLongInt(LocalStorageKeys::USER_FIRST_UNIX_TIME, unixTime);
    else if (first > 0)
        deviceExistTime = unixTime - first;

    AchievementMgr::Inst().UpdateExistTime(unixTime);

    // The two section names are remembered because the later refreshes find those lists by name.
    // When an answer lacks such a section, the earlier name stays.
    for (const auto& section : lists.category) {
        if (section.showType == static_cast<int32_t>(CategoryShowType::Weekly_Update))
            weeklyUpdateCategory = section.name;
        else if (section.showType == static_cast<int32_t>(CategoryShowType::Ticket_Free))
            limitCategory = section.name;
        SetCategoryNovelList(section.name, section);
    }

    StartOnlineTimer();
    categoryList = lists.categoryPage;
}

void HomeData::UpdateOnlineTime() {
    deviceOnlineTime += 1;
    userOnlineTime += 1;
    if (paused) ++secondsCountedWhilePaused;
}

NovelPtr HomeData::GetNovelById(const std::string& novelId) const {
    auto it = allNovelDic.find(novelId);
    return it == allNovelDic.end() ? nullptr : it->second;
}

void HomeData::AddNovel(const NovelPtr& novel) {
    NovelUtils::DayPassEnds ends;
    AddNovel(novel, ends);
}

// The tag is refreshed even when the id is indexed already, because the lists hold the record
// passed in, which may be a different object from the indexed one.
void HomeData::AddNovel(const NovelPtr& novel, NovelUtils::DayPassEnds& ends) {
    if (!novel) return;
    NovelUtils::UpdateNovelShowTag(novel, ends);
    allNovelDic.try_emplace(std::to_string(novel->id), novel);
}

HomeData::CategoryIds& HomeData::IdsOf(const std::string& category, const std::vector<NovelPtr>& list) {
    CategoryIds& index = categoryIds[category];
    // Length is the only sign of change: sorting costs no rebuild, while erasing expired stories
    // from 5 down to 3 causes one at the next merge.
    if (index.length != list.size()) {
        index.ids.clear();
        for (const auto& novel : list)
            if (novel) index.ids.insert(novel->id);
        index.length = list.size();
    }
    return index;
}

std::vector<NovelPtr>* HomeData::GetCategoryNovelList(const std::string& category) {
    auto it = categoryNovelDic.find(category);
    return it == categoryNovelDic.end() ? nullptr : &it->second;
}

void HomeData::SetCategoryNovelList(const std::string& category, const NovelList& data) {
    // Creates the entry even for an empty answer, so the category then yields an empty list and
    // not null.
    auto& cached = categoryNovelDic[category];
    CategoryIds& index = IdsOf(category, cached);
    NovelUtils::DayPassEnds ends;
    std::vector<NovelPtr> kept;
    for (const auto& novel : data.list) {
        if (!novel) continue;
        AddNovel(novel, ends);
        // Compared with the list as it stood before this answer only.
        if (!index.ids.count(novel->id)) kept.push_back(novel);
    }
    // Added after the loop so that the test above sees earlier answers only: with 5 and 7 held, an
    // answer of 7 and 9 appends just 9.
    for (const auto& novel : kept) index.ids.insert(novel->id);
    cached.insert(cached.end(), kept.begin(), kept.end());
    index.length = cached.size();
    UpdatetCategoryNovelPageIndex(category, data.count);
}

// Paging state stays; a reload from page 1 also needs ClearCategoryNovelPageDic.
void HomeData::ClearCategoryNovelDic(const std::string& category) {
    categoryNovelDic.erase(category);
    categoryIds.erase(category);
}

void HomeData::ClearCategoryNovelPageDic(const std::string& category) {
    categoryNovelPageDic.erase(category);
}

CategoryPage& HomeData::GetCategoryNovelPage(const std::string& category) {
    return categoryNovelPageDic.try_emplace(category).first->second;
}

void HomeData::UpdatetCategoryNovelPageIndex(const std::string& category, int count) {
    auto it = categoryNovelPageDic.find(category);
    if (it == categoryNovelPageDic.end()) return;
    CategoryPage& page = it->second;
    // The count covers all pages, and the division must be floating-point or a partial last page
    // would be lost: 50 stories are 2.38, so 3 pages. Index is still the page just merged, so
    // merging page 2 moves it to 3, and merging page 3 sets isCompleted and leaves it there. A
    // count of 0 completes at once.
    double pages = std::ceil(static_cast<double>(count) / PAGE_SIZE);
    page.isCompleted = page.index >= pages;
    if (page.index < pages) page.index += 1;
}

void HomeData::UpdateLimitFreeCategoryItem() {
    auto it = categoryNovelDic.find(limitCategory);
    if (it == categoryNovelDic.end()) return;
    auto& list = it->second;
    NovelUtils::DayPassEnds ends;
    for (const auto& novel : list)
        if (novel) NovelUtils::UpdateNovelShowTag(novel, ends);
    std::erase_if(list, [](const NovelPtr& n) { return !n || n->limitFreeTime <= 0; });
    // An emptied category goes together with its ids and paging, so lookups return null. The
    // reference list dies with the first erase and must not be used after it.
    if (list.empty()) {
        categoryNovelDic.erase(it);
        categoryIds.erase(limitCategory);
        categoryNovelPageDic.erase(limitCategory);
    }
}

void HomeData::UpdateCategoryNovelDic() {
    NovelUtils::DayPassEnds ends;
    for (auto& [name, list] : categoryNovelDic)
        for (const auto& novel : list)
            if (novel) NovelUtils::UpdateNovelShowTag(novel, ends);
    // Unlike UpdateLimitFreeCategoryItem, this keeps an emptied list, so pointers to it stay
    // valid.
    if (auto* limited = GetCategoryNovelList(limitCategory))
        std::erase_if(*limited, [](const NovelPtr& n) { return !n || n->limitFreeTime <= 0; });
    // Must follow the tag refresh, since the show tag is the first sort key.
    SortCategoryNovelList(weeklyUpdateCategory);
}

void HomeData::SortCategoryNovelList(const std::string& category) {
    if (auto* list = GetCategoryNovelList(category)) SortNovelList(*list);
}

void HomeData::SortNovelList(std::vector<NovelPtr>& list) {
    // The comparison dereferences both records, so nulls have to go first.
    std::erase(list, nullptr);
    std::stable_sort(list.begin(), list.end(), [](const NovelPtr& a, const NovelPtr& b) {
        if (a->showTag != b->showTag) return a->showTag > b->showTag;
        if (a->weight != b->weight) return a->weight < b->weight;
        return a->id > b->id;
    });
}

void HomeData::InitLastReadNovelIdList() {
    lastReadNovelIdList.clear();
    std::string text = LocalStorage::GetString(LocalStorageKeys::NOVEL_LAST_READ_ID_LIST, "");
    // Without a saved list, the single last-read id seeds it; -1 means there is none.
    if (text.empty()) {
        int last = LocalStorage::GetInt(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_ID, -1);
        if (last != -1) lastReadNovelIdList.push_back(std::to_string(last));
        return;
    }
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        lastReadNovelIdList.push_back(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

void HomeData::AddLastReadNovelIdList(int novelId) {
    const std::string id = std::to_string(novelId);
    // A book already listed only moves to the front, so nothing drops out. A new one arriving when
    // 50 are held pushes out the entry at index 49.
    auto found = std::find(lastReadNovelIdList.begin(), lastReadNovelIdList.end(), id);
    if (found != lastReadNovelIdList.end())
        lastReadNovelIdList.erase(found);
    else if (lastReadNovelIdList.size() >= MAX_LAST_READ)
        lastReadNovelIdList.erase(lastReadNovelIdList.begin() + (MAX_LAST_READ - 1));
    lastReadNovelIdList.insert(lastReadNovelIdList.begin(), id);

    // The records follow the same order, but a book neither listed nor indexed changes only the
    // ids.
    auto record = std::find_if(lastReadNovelList.begin(), lastReadNovelList.end(),
                               [novelId](const NovelPtr& n) { return n && n->id == novelId; });
    if (record != lastReadNovelList.end()) {
        // Moves one record to the front and shifts those before it by one: a, b, c with c read
        // becomes c, a, b.
        std::rotate(lastReadNovelList.begin(), record, record + 1);
    } else if (NovelPtr indexed = GetNovelById(id)) {
        if (lastReadNovelList.size() >= MAX_LAST_READ)
            lastReadNovelList.erase(lastReadNovelList.begin() + (MAX_LAST_READ - 1));
        lastReadNovelList.insert(lastReadNovelList.begin(), indexed);
    }
    SaveLastReadNovelIdList();
}

void HomeData::AddLastReadNovelList(const std::vector<NovelPtr>& records) {
    const size_t before = lastReadNovelList.size();
    NovelUtils::DayPassEnds ends;
    for (const auto& record : records) {
        if (!record) continue;
        if (!ListHasId(lastReadNovelList, before, record->id)) lastReadNovelList.push_back(record);
        AddNovel(record, ends);
    }
}

void HomeData::SaveLastReadNovelIdList() {
    std::string text;
    // The comma goes before every id but the first, because a trailing one would be read back as
    // an empty id.
    for (size_t i = 0; i < lastReadNovelIdList.size(); ++i) {
        if (i) text += ',';
        text += lastReadNovelIdList[i];
    }
    LocalStorage::SetString(LocalStorageKeys::NOVEL_LAST_READ_ID_LIST, text);
}

gui::TimerCallback HomeData::OnlineTimerCallback() {
    // Adding and removing each build a new callback, so both come through here to carry the same
    // owner and name.
    return gui::TimerCallback(this, "UpdateOnlineTime", [this] { UpdateOnlineTime(); });
}

void HomeData::StartOnlineTimer() {
    // Each home answer starts the timer again; a second one left running would count every second
    // twice.
    StopOnlineTimer();
    gui::Timers::Inst().Add(1.0f, 0, OnlineTimerCallback());
}

void HomeData::StopOnlineTimer() {
    // The timers may already be gone when the singletons are torn down.
    if (gui::Timers::HasInst()) gui::Timers::Inst().Remove(OnlineTimerCallback());
}

void HomeData::FillSlots() {
    NovelUtils::catalogueClock.Fill([] {
        // Read when the lambda runs, not captured, so the helpers get the current counts.
        const HomeData& home = Inst();
        return NovelUtils::CatalogueClock{home.GetUnixTime(), home.deviceExistTime, home.deviceOnlineTime};
    });
}
