#include "home/HomeControl.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <map>
#include <random>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/Worker.h"
#include "home/HomeData.h"
#include "net/NetMgr.h"
#include "storage/FileUtil.h"
#include "story/NovelUtils.h"
#include "story/NovelZipLoader.h"

namespace {

// The two palettes and what each word or story was given; set up on first use
// and never cleared, so colours stay stable for the life of the process.
struct Palettes {
    std::array<gui::Color, 7> tagColors{{
        {239, 106, 234, 255},
        {255, 88, 121, 255},
        {255, 130, 76, 255},
        {255, 185, 48, 255},
        {71, 178, 255, 255},
        {99, 118, 255, 255},
        {175, 125, 255, 255},
    }};
    std::array<gui::Color, 3> novelBgcolors{{
        {245, 165, 72, 255},
        {105, 193, 246, 255},
        {248, 120, 173, 255},
    }};
    std::map<std::string, gui::Color> novelCategoryColorMaps;
    std::map<int, gui::Color> novelBgColorMaps;
    std::mt19937 random;
    size_t ranInt = 0;
    size_t ranInt1 = 0;

    Palettes() : random(static_cast<uint32_t>(engine::Clock::Get().UnixMillis())) {
        ranInt = std::uniform_int_distribution<size_t>(0, tagColors.size() - 1)(random);
        ranInt1 = std::uniform_int_distribution<size_t>(0, novelBgcolors.size() - 1)(random);
    }

    static Palettes& Get() {
        static Palettes palettes;
        return palettes;
    }
};

std::string TrimLower(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    std::string word = text.substr(begin, end - begin);
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

template <typename T>
std::shared_ptr<T> OrEmpty(std::shared_ptr<T> data) {
    return data ? data : std::make_shared<T>();
}

engine::Routine LocalNovelListRoutine(std::function<void(std::optional<std::vector<NovelPtr>>)> successCb,
                                      HomeControl::SilentFailure failCb) {
    const std::string dir = NovelZipLoader::GetNovelsDir();
    // Every story directory is scanned in one worker task: one frame for the
    // whole list, not one per installed story.
    struct Scan {
        std::vector<std::string> ids;
        std::map<std::string, LocalNovelDir> dirs;
        std::vector<std::string> warnings;
    };
    auto scan = std::make_shared<std::optional<Scan>>();
    engine::Worker::Run<Scan>(
        [dir] {
            Scan found;
            std::vector<std::filesystem::path> subDirs;
            std::error_code ec;
            if (std::filesystem::is_directory(dir, ec)) {
                for (auto it = std::filesystem::directory_iterator(dir, ec);
                     !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
                    std::error_code typeEc;
                    if (it->is_directory(typeEc)) subDirs.push_back(it->path());
                }
                // A stable order keeps the query the same from one scan to the next.
                std::sort(subDirs.begin(), subDirs.end());
            }
            for (const auto& path : subDirs) {
                auto id = HomeControl::NovelIdFromDirName(path.filename().string());
                if (!id) continue;
                auto result = FileUtil::ScanLocalNovelDir(path.string());
                LocalNovelDir one;
                if (result.Ok())
                    one = result.Value();
                else
                    found.warnings.push_back("Local story scan of " + path.string() +
                                             " failed: " + result.Err().message);
                // "novel_<id>" and "novel_<id>_<md5>" of one story count as one installed story.
                auto [entry, added] = found.dirs.try_emplace(*id, one);
                if (added) {
                    found.ids.push_back(*id);
                } else {
                    entry->second.size += one.size;
                    entry->second.modeTime = std::max(entry->second.modeTime, one.modeTime);
                }
            }
            return found;
        },
        [scan](Scan found) { *scan = std::move(found); });
    // The callback never runs inside the call that started the scan; the scan goes on meanwhile.
    co_await engine::NextFrame{};
    // A named awaitable: GCC 12 mishandles a temporary with a destructor inside co_await.
    engine::WaitUntil scanned{[scan] { return scan->has_value(); }};
    co_await std::move(scanned);
    for (const auto& warning : (*scan)->warnings) engine::LogWarning(warning);
    const std::vector<std::string>& ids = (*scan)->ids;
    const std::map<std::string, LocalNovelDir>& dirs = (*scan)->dirs;

    if (ids.empty()) {
        if (successCb) successCb(std::nullopt);
        co_return;
    }

    std::string joined;
    for (const auto& id : ids) joined += (joined.empty() ? "" : ",") + id;
    // The answer is awaited here, so a stopped routine never calls back.
    struct Answer {
        bool arrived = false;
        std::shared_ptr<NovelList> list;
        std::optional<std::string> failure;
    };
    auto answer = std::make_shared<Answer>();
    NetMgr::GetLastReadNovelList(
        joined, HomeControl::NEW_USER,
        [answer](std::shared_ptr<NovelList> list) {
            answer->list = std::move(list);
            answer->arrived = true;
        },
        [answer](const std::string& message) {
            answer->failure = message;
            answer->arrived = true;
        });
    engine::WaitUntil answered{[answer] { return answer->arrived; }};
    co_await std::move(answered);

    if (answer->failure) {
        engine::LogError("GetLocalNovelListAsync failed: " + *answer->failure);
        if (failCb) failCb();
        co_return;
    }
    if (!answer->list) {
        if (successCb) successCb(std::nullopt);
        co_return;
    }
    std::vector<NovelPtr> list;
    for (const auto& novel : answer->list->list) {
        if (!novel) continue;
        auto it = dirs.find(std::to_string(novel->id));
        if (it != dirs.end()) novel->localNovelDir = it->second;
        list.push_back(novel);
    }
    if (successCb) successCb(std::move(list));
}

}  // namespace

void HomeControl::GetNovelList(Success<NovelLists> successCb, Failure failCb) {
    NetMgr::GetNovelList(
        "", NEW_USER,
        [successCb, failCb](std::shared_ptr<NovelLists> answer) {
            if (!answer) {
                // Without data there is no catalogue and no service time to keep.
                const std::string message = "the home answer carried no data";
                engine::LogInfo("GetNovelList (home list) failed: " + message);
                if (failCb) failCb(message);
                return;
            }
            HomeData::Inst().SetNovelLists(*answer);
            if (successCb) successCb(answer);
        },
        [failCb](const std::string& message) {
            engine::LogInfo("GetNovelList (home list) failed: " + message);
            if (failCb) failCb(message);
        });
}

void HomeControl::GetBannerList(int bannerType, Success<BannerList> successCb, Failure failCb) {
    NetMgr::GetBannerList(
        bannerType,
        [bannerType, successCb](std::shared_ptr<BannerList> answer) {
            answer = OrEmpty(std::move(answer));
            if (bannerType == static_cast<int>(BannerPathType::Novel))
                HomeData::Inst().SetNovelBannerList(answer);
            else if (bannerType == static_cast<int>(BannerPathType::Story))
                HomeData::Inst().SetStoryBannerList(answer);
            if (successCb) successCb(answer);
        },
        [bannerType, failCb](const std::string& message) {
            engine::LogInfo("GetBannerList (banner list " + std::to_string(bannerType) +
                            ") failed: " + message);
            if (failCb) failCb(message);
        });
}

void HomeControl::GetTextNovelList(Success<TextNovelLists> successCb, Failure failCb) {
    NetMgr::GetTextNovelList(
        [successCb](std::shared_ptr<TextNovelLists> answer) {
            answer = OrEmpty(std::move(answer));
            HomeData::Inst().SetChatNovelList(answer);
            if (successCb) successCb(answer);
        },
        [failCb](const std::string& message) {
            engine::LogInfo("GetTextNovelList (text list) failed: " + message);
            if (failCb) failCb(message);
        });
}

void HomeControl::GetNovelDetail(int novelId, Success<Novel> successCb, Failure failCb) {
    NetMgr::GetNovelDetail(
        novelId, NEW_USER,
        [novelId, successCb, failCb](NovelPtr novel) {
            if (!novel) {
                const std::string message =
                    "the details of story " + std::to_string(novelId) + " carried no story";
                engine::LogError(message);
                if (failCb) failCb(message);
                return;
            }
            NovelUtils::UpdateNovelShowTag(novel);
            if (successCb) successCb(novel);
        },
        [failCb](const std::string& message) {
            engine::LogError("GetNovelDetail failed: " + message);
            if (failCb) failCb(message);
        });
}

void HomeControl::GetCategoryList(Success<NovelCategoryList> successCb, Failure failCb) {
    NetMgr::GetCategoryList(
        [successCb](std::shared_ptr<NovelCategoryList> answer) {
            answer = OrEmpty(std::move(answer));
            HomeData::Inst().SetCategoryList(*answer);
            if (successCb) successCb(answer);
        },
        [failCb](const std::string& message) {
            engine::LogError("GetCategoryList failed: " + message);
            if (failCb) failCb(message);
        });
}

namespace {

// One request per category, page and kind of ask in flight: a second ask
// joins the first and hears its outcome. The generation of a category grows
// with each reload, so answers asked before it are stale.
struct PageWaiter {
    std::function<void()> merged;
    HomeControl::SilentFailure failCb;
};
struct PageRequests : engine::Singleton<PageRequests> {
    std::map<std::string, std::vector<PageWaiter>> inFlight;
    std::map<std::string, int> generation;
    static PageRequests& Get() { return Inst(); }
};

std::vector<PageWaiter> TakeWaiters(const std::string& key) {
    auto& flights = PageRequests::Get().inFlight;
    auto it = flights.find(key);
    if (it == flights.end()) return {};
    std::vector<PageWaiter> waiters = std::move(it->second);
    flights.erase(it);
    return waiters;
}

void Fail(const std::vector<PageWaiter>& waiters) {
    for (const auto& w : waiters)
        if (w.failCb) w.failCb();
}

}  // namespace

void HomeControl::RequestCategoryPage(int categoryType, int showType, const std::string& category,
                                      bool isClear, std::function<void()> merged, SilentFailure failCb) {
    auto& requests = PageRequests::Get();
    if (isClear) ++requests.generation[category];
    const int generation = requests.generation[category];
    // The page is read when the request leaves and moves on only when its answer is merged.
    const int page = isClear ? 1 : HomeData::Inst().GetCategoryNovelPage(category).index;
    const std::string key = std::to_string(categoryType) + "\n" + category + "\n" + std::to_string(page) +
                            (isClear ? "\nclear" : "") + "\n" + std::to_string(generation);
    auto [entry, first] = requests.inFlight.try_emplace(key);
    entry->second.push_back({std::move(merged), std::move(failCb)});
    if (!first) return;
    NetMgr::GetCategoryNovelList(
        categoryType, showType, category, page, HomeData::PAGE_SIZE, NEW_USER,
        [category, isClear, page, generation, key](std::shared_ptr<NovelList> answer) {
            const std::vector<PageWaiter> waiters = TakeWaiters(key);
            // A page without data is no last page: nothing is known, so the paging stays.
            if (!answer) {
                engine::LogError("GetCategoryNovelList of \"" + category +
                                 "\" failed: the answer carried no data");
                Fail(waiters);
                return;
            }
            auto& home = HomeData::Inst();
            // Asked before a reload of the category, or for a page the paging has left: merging it
            // would skip or repeat a page.
            const bool reloaded = PageRequests::Get().generation[category] != generation;
            const bool otherPage = !isClear && home.GetCategoryNovelPage(category).index != page;
            if (reloaded || otherPage) {
                engine::LogInfo("GetCategoryNovelList of \"" + category + "\": page " + std::to_string(page) +
                                " answered after the list moved on; dropped");
                Fail(waiters);
                return;
            }
            if (isClear) {
                home.ClearCategoryNovelDic(category);
                home.ClearCategoryNovelPageDic(category);
                home.GetCategoryNovelPage(category);
            }
            home.SetCategoryNovelList(category, *answer);
            for (const auto& w : waiters)
                if (w.merged) w.merged();
        },
        [category, key](const std::string& message) {
            const std::vector<PageWaiter> waiters = TakeWaiters(key);
            engine::LogError("GetCategoryNovelList of \"" + category + "\" failed: " + message);
            Fail(waiters);
        });
}

void HomeControl::GetCategoryNovelList(const NovelCategory& novelCategory, bool isClear,
                                       std::function<void(const std::string& category)> successCb,
                                       SilentFailure failCb) {
    const std::string category = novelCategory.category;
    RequestCategoryPage(
        1, novelCategory.showType, category, isClear,
        [successCb, category] {
            if (successCb) successCb(category);
        },
        std::move(failCb));
}

void HomeControl::GetCategoryNovelListInStory(const std::string& category, bool isClear,
                                              std::function<void()> successCb, SilentFailure failCb) {
    RequestCategoryPage(0, 0, category, isClear, std::move(successCb), std::move(failCb));
}

void HomeControl::GetLastReadNovelList(std::function<void()> successCb, SilentFailure failCb) {
    const auto& ids = HomeData::Inst().GetLastReadNovelIdList();
    if (ids.empty()) return;
    std::string joined;
    for (size_t i = 0; i < ids.size(); ++i) joined += (i ? "," : "") + ids[i];
    NetMgr::GetLastReadNovelList(
        joined, NEW_USER,
        [successCb](std::shared_ptr<NovelList> answer) {
            auto& home = HomeData::Inst();
            home.isMyNovelListLoadEnd = true;
            if (answer) home.AddLastReadNovelList(answer->list);
            if (successCb) successCb();
        },
        [failCb](const std::string& message) {
            engine::LogError("GetLastReadNovelList failed: " + message);
            if (failCb) failCb();
        });
}

void HomeControl::GetLocalNovelListAsync(const void* owner,
                                         std::function<void(std::optional<std::vector<NovelPtr>>)> successCb,
                                         SilentFailure failCb) {
    engine::Routines::Start(owner, LocalNovelListRoutine(std::move(successCb), std::move(failCb)));
}

std::optional<std::string> HomeControl::NovelIdFromDirName(const std::string& name) {
    size_t first = name.find('_');
    if (first == std::string::npos) return std::nullopt;
    size_t second = name.find('_', first + 1);
    std::string text =
        name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int32_t id = 0;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (err != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return std::to_string(id);
}

std::vector<gui::Color> HomeControl::FetchCategoryRandomColor(const std::string& category) {
    std::vector<gui::Color> colors;
    auto& p = Palettes::Get();
    size_t start = 0;
    while (start <= category.size()) {
        size_t comma = category.find(',', start);
        size_t end = comma == std::string::npos ? category.size() : comma;
        std::string word = TrimLower(category.substr(start, end - start));
        if (!word.empty()) {
            auto it = p.novelCategoryColorMaps.find(word);
            if (it != p.novelCategoryColorMaps.end()) {
                colors.push_back(it->second);
            } else {
                gui::Color color = p.tagColors[p.ranInt];
                colors.push_back(color);
                p.novelCategoryColorMaps.emplace(word, color);
                p.ranInt = (p.ranInt + 1) % p.tagColors.size();
            }
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return colors;
}

gui::Color HomeControl::FetchNovelBgColor(int id) {
    auto& p = Palettes::Get();
    auto it = p.novelBgColorMaps.find(id);
    if (it != p.novelBgColorMaps.end()) return it->second;
    gui::Color color = p.novelBgcolors[p.ranInt1];
    p.novelBgColorMaps.emplace(id, color);
    p.ranInt1 = (p.ranInt1 + 1) % p.novelBgcolors.size();
    return color;
}
