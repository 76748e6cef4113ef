#pragma once
// Rewarded-ad units: for each platform and placement a table from the install
// media source to the unit to load. Unit ids are deployment settings
// ("ads.<table>.<source>", source in lower case with "_" for spaces, e.g.
// "ads.android_reader_ads.facebook_ads"); built-in placeholders stand in.
#include <string>
#include <utility>
#include <vector>

#include "model/AdType.h"

class AdData {
public:
    using Table = std::vector<std::pair<std::string, std::string>>;

    AdData() = delete;

    // The media sources every table holds, in order.
    static const std::vector<std::string>& Sources();

    // The unit for a placement on the running platform; the stored
    // "testReferrer" wins over the install referrer when not empty.
    static std::string GetAdId(AdType adType, const std::string& referrer);
    // The same for a given platform name ("ANDROID", "IOS", other: none).
    static std::string GetAdId(AdType adType, const std::string& referrer, const std::string& platformName);

    static const Table& android_other_ads();
    static const Table& android_reader_ads();
    static const Table& ios_other_ads();
    static const Table& ios_reader_ads();

private:
    struct Tables;
    static const Tables& Get();
};
