#include "CatalogueApi.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace devservice {

using nlohmann::json;

namespace {

constexpr int HOME_SECTION_SIZE =
    21;  // the client's page size; a section's first page comes with the home answer
constexpr long long MAX_PER_PAGE = 100;
// Pages past this are refused: far beyond any list, and their offset must not overflow.
constexpr long long MAX_PAGE = 1000000;

std::string Device(const Params& p) {
    return Param(p, "uuid").value_or("");
}

}  // namespace

CatalogueApi::CatalogueApi(const ContentCatalogue& catalogue, ServiceStore& store, const FaultTable& faults,
                           long long startUnix, std::function<long long()> nowUnix)
    : catalogue(catalogue), store(store), faults(faults), startUnix(startUnix), nowUnix(std::move(nowUnix)) {}

std::string CatalogueApi::Absolute(const std::string& url) const {
    return url.rfind("/files/", 0) == 0 ? origin + url : url;
}

json CatalogueApi::Novel(int id) const {
    const json* source = catalogue.Story(id);
    if (!source) return nullptr;
    json n = json::object();
    for (auto it = source->begin(); it != source->end(); ++it) {
        if (it.key().rfind("x_", 0) == 0) continue;  // the generator's notes for the service
        n[it.key()] = it.value();
    }
    for (const char* key : {"iconUrl", "bgUrl", "bannerUrl", "resUrl", "dataUrl"}) {
        if (n.contains(key) && n[key].is_string()) n[key] = Absolute(n[key].get<std::string>());
    }
    n["md5"] = catalogue.Md5Of(source->value("resUrl", std::string()));
    n["dataMd5"] = catalogue.Md5Of(source->value("dataUrl", std::string()));
    if (!n.contains("resUrl")) n["resUrl"] = "";
    if (!n.contains("dataUrl")) n["dataUrl"] = "";
    json chapters = json::array();
    for (const auto& c : source->value("chapter", json::array())) {
        json item = c;
        const std::string url = c.value("url", std::string());
        item["url"] = Absolute(url);
        item["md5"] = catalogue.Md5Of(url);
        chapters.push_back(item);
    }
    n["chapter"] = chapters;
    // Free windows open when the service starts, so a fresh run always shows some free stories.
    const long long window = source->value("x_freeWindow", 0LL);
    if (window > 0) {
        n["freeStartTime"] = startUnix;
        n["freeEndTime"] = startUnix + window;
        n["timeRemaining"] = std::max(0LL, startUnix + window - nowUnix());
    } else {
        n["freeStartTime"] = 0;
        n["freeEndTime"] = 0;
        n["timeRemaining"] = 0;
    }
    n["voteNum"] = source->value("voteNum", 0) + store.VoteCount(id);
    n["shareNum"] = source->value("shareNum", 0) + store.ShareCount(id);
    return n;
}

json CatalogueApi::NovelList(const json& ids, size_t first, size_t count, const std::string& name,
                             int showType) const {
    json list = json::array();
    size_t total = ids.is_array() ? ids.size() : 0;
    for (size_t i = first; i < total && i - first < count; ++i) {
        json n = Novel(ids[i].get<int>());
        if (!n.is_null()) list.push_back(n);
    }
    return {{"list", list}, {"count", total}, {"icon", ""}, {"name", name}, {"showType", showType}};
}

ApiAnswer CatalogueApi::Homepage(const Params&) {
    const json& home = catalogue.Raw().value("home", json::object());
    json sections = json::array();
    for (const auto& s : home.value("sections", json::array())) {
        json list = NovelList(s.value("stories", json::array()), 0, HOME_SECTION_SIZE,
                              s.value("name", std::string()), s.value("showType", 1));
        list["icon"] = s.value("icon", std::string());
        sections.push_back(list);
    }
    json recommend = NovelList(home.value("recommend", json::array()), 0, 1000, "", 0);
    json categories = json::array();
    for (const auto& c : catalogue.Raw().value("categories", json::array()))
        categories.push_back(
            {{"showType", c.value("showType", 1)}, {"category", c.value("category", std::string())}});
    return ApiAnswer::Ok({{"category", sections},
                          {"recommend", {{"list", recommend["list"]}, {"count", recommend["count"]}}},
                          {"setting", home.value("setting", json::object())},
                          {"categoryPage", {{"list", categories}, {"count", categories.size()}}},
                          {"unixTime", nowUnix()}});
}

ApiAnswer CatalogueApi::TextNovelList(const Params&) {
    auto listOf = [this](const char* key) {
        json l = NovelList(catalogue.Raw().value(key, json::array()), 0, 1000, "", 0);
        return json{{"list", l["list"]}, {"count", l["count"]}};
    };
    return ApiAnswer::Ok({{"textNovel", listOf("textNovelList")}, {"chatNovel", listOf("chatNovelList")}});
}

ApiAnswer CatalogueApi::Banners(const Params& p) {
    auto type = IntParam(p, "bannerType");
    if (!type) return ApiAnswer::Fail(ERR_BAD_PARAMETER, "bannerType must be a whole number");
    json list = json::array();
    const json& all = catalogue.Raw().value("banners", json::object());
    auto it = all.find(std::to_string(*type));
    if (it != all.end()) {
        for (const auto& b : *it) {
            list.push_back({{"id", b.value("id", 0)},
                            {"title", b.value("title", std::string())},
                            {"bannerType", *type},
                            {"jumpCategory", b.value("jumpCategory", 0)},
                            {"ext", Absolute(b.value("ext", std::string()))},
                            {"thumbnail", Absolute(b.value("thumbnail", std::string()))}});
        }
    }
    return ApiAnswer::Ok({{"list", list}, {"count", list.size()}});
}

ApiAnswer CatalogueApi::NovelsByIds(const Params& p) {
    auto text = Param(p, "ids");
    if (!text) return ApiAnswer::Fail(ERR_BAD_PARAMETER, "ids is missing");
    json ids = json::array();
    std::stringstream in(*text);
    std::string piece;
    while (std::getline(in, piece, ',')) {
        Params one{{"id", piece}};
        auto id = IdParam(one, "id");
        // Unknown or malformed ids (also those past 32 bits) are left out, as a list of recent books
        // may name removed stories.
        if (id && catalogue.Story(*id)) ids.push_back(*id);
    }
    return ApiAnswer::Ok(NovelList(ids, 0, ids.size(), "", 0));
}

ApiAnswer CatalogueApi::Categories(const Params&) {
    json list = json::array();
    for (const auto& c : catalogue.Raw().value("categories", json::array()))
        list.push_back(
            {{"showType", c.value("showType", 1)}, {"category", c.value("category", std::string())}});
    return ApiAnswer::Ok({{"list", list}, {"count", list.size()}});
}

ApiAnswer CatalogueApi::CategoryNovels(const Params& p) {
    auto page = IntParam(p, "page");
    auto perPage = IntParam(p, "perPage");
    auto categoryType = IntParam(p, "categoryType");
    auto category = Param(p, "category");
    if (!page || *page < 1 || *page > MAX_PAGE)
        return ApiAnswer::Fail(ERR_BAD_PARAMETER, "page must be a whole number from 1 to 1000000");
    if (!perPage || *perPage < 1 || *perPage > MAX_PER_PAGE)
        return ApiAnswer::Fail(ERR_BAD_PARAMETER, "perPage must be a whole number from 1 to 100");
    if (!categoryType) return ApiAnswer::Fail(ERR_BAD_PARAMETER, "categoryType must be a whole number");
    if (!category) return ApiAnswer::Fail(ERR_BAD_PARAMETER, "category is missing");
    // categoryType 0 pages through a home section by its name; any other value through a category by its key.
    static const json none = json::array();
    const json& raw = catalogue.Raw();
    const json& sections =
        raw.contains("home") && raw["home"].contains("sections") ? raw["home"]["sections"] : none;
    const json& categories = raw.contains("categories") ? raw["categories"] : none;
    const json* ids = nullptr;
    int showType = 0;
    if (*categoryType == 0) {
        for (const auto& s : sections) {
            if (s.value("name", std::string()) == *category) {
                ids = &s["stories"];
                showType = s.value("showType", 0);
            }
        }
    } else {
        for (const auto& c : categories) {
            if (c.value("category", std::string()) == *category) {
                ids = &c["stories"];
                showType = c.value("showType", 0);
            }
        }
    }
    if (!ids) return ApiAnswer::Fail(ERR_NOT_FOUND, "no such category: " + *category);
    const size_t first = PageStart(*page, *perPage, ids->is_array() ? ids->size() : 0);
    return ApiAnswer::Ok(NovelList(*ids, first, static_cast<size_t>(*perPage), *category, showType));
}

ApiAnswer CatalogueApi::TextChapterList(const Params& p) {
    auto id = IdParam(p, "id");
    auto page = IntParam(p, "page");
    auto perPage = IntParam(p, "perPage");
    if (!id) return ApiAnswer::Fail(ERR_BAD_PARAMETER, "id must be a whole number of 32 bits");
    if (!page || *page < 1 || *page > MAX_PAGE)
        return ApiAnswer::Fail(ERR_BAD_PARAMETER, "page must be a whole number from 1 to 1000000");
    if (!perPage || *perPage < 1 || *perPage > MAX_PER_PAGE)
        return ApiAnswer::Fail(ERR_BAD_PARAMETER, "perPage must be a whole number from 1 to 100");
    const json* chapters = catalogue.TextChapters(*id);
    if (!chapters) return ApiAnswer::Fail(ERR_NOT_FOUND, "no text story " + std::to_string(*id));
    json list = json::array();
    const size_t first = PageStart(*page, *perPage, chapters->size());
    for (size_t i = first; i < chapters->size() && i - first < static_cast<size_t>(*perPage); ++i) {
        const json& c = (*chapters)[i];
        list.push_back({{"id", *id},
                        {"chapterId", c.value("chapterId", 0)},
                        {"chapterName", "Chapter " + std::to_string(c.value("index", 0)) + " " +
                                            c.value("title", std::string())},
                        {"contentUrl", Absolute(c.value("contentUrl", std::string()))},
                        {"index", c.value("index", 0)},
                        {"vip", c.value("vip", 0)}});
    }
    return ApiAnswer::Ok({{"list", list}, {"count", chapters->size()}});
}

ApiAnswer CatalogueApi::TextContent(const Params& p) {
    auto id = IdParam(p, "id");
    auto chapterId = IdParam(p, "chapterId");
    if (!id || !chapterId)
        return ApiAnswer::Fail(ERR_BAD_PARAMETER, "id and chapterId must be whole numbers of 32 bits");
    // The chapter is found by its ids; the contentUrl parameter is never used as a path.
    auto text = catalogue.ChapterText(*id, *chapterId);
    if (!text)
        return ApiAnswer::Fail(
            ERR_NOT_FOUND, "no chapter " + std::to_string(*chapterId) + " in story " + std::to_string(*id));
    return ApiAnswer::Ok(*text);
}

ApiAnswer CatalogueApi::Detail(const Params& p) {
    auto id = IdParam(p, "id");
    if (!id) return ApiAnswer::Fail(ERR_BAD_PARAMETER, "id must be a whole number of 32 bits");
    json n = Novel(*id);
    if (n.is_null()) return ApiAnswer::Fail(ERR_NOT_FOUND, "no story " + std::to_string(*id));
    return ApiAnswer::Ok(n);
}

namespace {

// The chat-story paths serve chat stories; the others interactive and text stories.
bool KindMatches(const json* story, bool chat) {
    return story && ((story->value("novelType", 0) == 2) == chat);
}

}  // namespace

ApiAnswer CatalogueApi::Vote(const Params& p, bool chat) {
    auto id = IdParam(p, "id");
    auto vote = Param(p, "vote");
    if (!id) return ApiAnswer::Fail(ERR_BAD_PARAMETER, "id must be a whole number of 32 bits");
    if (!vote || (*vote != "1" && *vote != "-1"))
        return ApiAnswer::Fail(ERR_BAD_PARAMETER, "vote must be 1 or -1");
    const json* story = catalogue.Story(*id);
    if (!KindMatches(story, chat))
        return ApiAnswer::Fail(ERR_NOT_FOUND, "no such story for this path: " + std::to_string(*id));
    const std::string device = Device(p);
    if (device.empty()) return ApiAnswer::Fail(ERR_BAD_PARAMETER, "uuid is missing");
    int count = store.SetVote(*id, device, *vote == "1");
    return ApiAnswer::Ok({{"id", *id}, {"voteNum", story->value("voteNum", 0) + count}});
}

ApiAnswer CatalogueApi::Share(const Params& p, bool chat) {
    auto id = IdParam(p, "id");
    if (!id) return ApiAnswer::Fail(ERR_BAD_PARAMETER, "id must be a whole number of 32 bits");
    if (Param(p, "share").value_or("") != "1") return ApiAnswer::Fail(ERR_BAD_PARAMETER, "share must be 1");
    const json* story = catalogue.Story(*id);
    if (!KindMatches(story, chat))
        return ApiAnswer::Fail(ERR_NOT_FOUND, "no such story for this path: " + std::to_string(*id));
    int count = store.AddShare(*id, Device(p));
    return ApiAnswer::Ok({{"id", *id}, {"shareNum", story->value("shareNum", 0) + count}});
}

ApiAnswer CatalogueApi::Missions(const Params&) {
    const json& checkin = catalogue.Raw().value("checkin", json::object());
    json days = json::array(), milestones = json::array();
    // Lists set through the control route replace the content's.
    auto listOf = [&](const char* key) {
        if (auto stored = store.GetSetting(key)) {
            json list = json::parse(*stored, nullptr, false);
            if (list.is_array()) return list;
        }
        return checkin.value(key, json::array());
    };
    for (json d : listOf("mission")) {
        if (d.is_object()) d["imageUrl"] = Absolute(d.value("imageUrl", std::string()));
        days.push_back(d);
    }
    for (json m : listOf("continuousMission")) {
        if (m.is_object()) m["imageUrl"] = Absolute(m.value("imageUrl", std::string()));
        milestones.push_back(m);
    }
    // The control route can move the configuration stamp, which restarts every client's week.
    long long stamp = checkin.value("missionUpdateTime", 1LL);
    if (auto stored = store.GetSetting("missionUpdateTime")) stamp = std::atoll(stored->c_str());
    return ApiAnswer::Ok({{"missionUpdateTime", stamp},
                          {"unixTime", nowUnix() * 1000},
                          {"mission", days},
                          {"continuousMission", milestones}});
}

ApiAnswer CatalogueApi::Achievements(const Params&) {
    json list = json::array();
    for (json a : catalogue.Raw().value("achievements", json::array())) {
        a["iconUrl"] = Absolute(a.value("iconUrl", std::string()));
        list.push_back(a);
    }
    return ApiAnswer::Ok({{"list", list}, {"count", list.size()}});
}

ApiAnswer CatalogueApi::ForceUpdate(const Params&) {
    return ApiAnswer::Ok({{"forceUpdate", faults.ForceUpdate() ? 1 : 0}});
}

}  // namespace devservice
