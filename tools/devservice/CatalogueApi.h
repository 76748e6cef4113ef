#pragma once
// The catalogue endpoints: home, banners, lists, categories, story
// details, text chapters, votes and shares, check-in missions,
// achievements and the forced-update query. Answers are built from the
// content catalogue; vote and share counts come from the store.
#include <functional>
#include <string>

#include "ApiAnswer.h"
#include "ContentCatalogue.h"
#include "FaultTable.h"
#include "ServiceStore.h"

namespace devservice {

class CatalogueApi {
public:
    // startUnix opens the stories' free windows; nowUnix reads the service's clock.
    CatalogueApi(const ContentCatalogue& catalogue, ServiceStore& store, const FaultTable& faults,
                 long long startUnix, std::function<long long()> nowUnix);

    void SetOrigin(std::string origin) { this->origin = std::move(origin); }

    ApiAnswer Homepage(const Params& p);
    ApiAnswer TextNovelList(const Params& p);
    ApiAnswer Banners(const Params& p);
    ApiAnswer NovelsByIds(const Params& p);
    ApiAnswer Categories(const Params& p);
    ApiAnswer CategoryNovels(const Params& p);
    ApiAnswer TextChapterList(const Params& p);
    ApiAnswer TextContent(const Params& p);
    ApiAnswer Detail(const Params& p);
    // chat: true for the chat-story paths ("/brindle/chatnovel/...").
    ApiAnswer Vote(const Params& p, bool chat);
    ApiAnswer Share(const Params& p, bool chat);
    ApiAnswer Missions(const Params& p);
    ApiAnswer Achievements(const Params& p);
    ApiAnswer ForceUpdate(const Params& p);

    // One story as the client's record reads it, with absolute URLs and true md5 values.
    nlohmann::json Novel(int id) const;

private:
    std::string Absolute(const std::string& url) const;
    nlohmann::json NovelList(const nlohmann::json& ids, size_t first, size_t count, const std::string& name,
                             int showType) const;

    const ContentCatalogue& catalogue;
    ServiceStore& store;
    const FaultTable& faults;
    long long startUnix;
    std::function<long long()> nowUnix;
    std::string origin;
};

}  // namespace devservice
