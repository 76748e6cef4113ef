#include "platform/AdData.h"

#include <cctype>

#include "engine/Settings.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"

struct AdData::Tables {
    Table androidOther, androidReader, iosOther, iosReader;
};

namespace {

std::string SourceKey(const std::string& source) {
    std::string out;
    for (char c : source)
        out += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

AdData::Table BuildTable(const std::string& name, int firstUnit) {
    const std::string publisher = engine::Settings::Inst().GetString("ads.publisher", "pub-0000000000000000");
    AdData::Table table;
    int unit = firstUnit;
    for (const std::string& source : AdData::Sources()) {
        std::string fallback = publisher + "/" + std::to_string(1000000000 + unit++);
        table.emplace_back(
            source, engine::Settings::Inst().GetString("ads." + name + "." + SourceKey(source), fallback));
    }
    return table;
}

const std::string* Find(const AdData::Table& table, const std::string& source) {
    for (const auto& [key, value] : table)
        if (key == source) return &value;
    return nullptr;
}

}  // namespace

const std::vector<std::string>& AdData::Sources() {
    static const std::vector<std::string> sources = {"snapchat_int",     "googleadwords_int",
                                                     "Facebook Ads",     "bytedanceglobal_int",
                                                     "Apple Search Ads", "organic"};
    return sources;
}

const AdData::Tables& AdData::Get() {
    // Built once, at first use; settings are loaded by then.
    static const Tables tables{BuildTable("android_other_ads", 1), BuildTable("android_reader_ads", 7),
                               BuildTable("ios_other_ads", 13), BuildTable("ios_reader_ads", 19)};
    return tables;
}

const AdData::Table& AdData::android_other_ads() {
    return Get().androidOther;
}
const AdData::Table& AdData::android_reader_ads() {
    return Get().androidReader;
}
const AdData::Table& AdData::ios_other_ads() {
    return Get().iosOther;
}
const AdData::Table& AdData::ios_reader_ads() {
    return Get().iosReader;
}

std::string AdData::GetAdId(AdType adType, const std::string& referrer) {
    return GetAdId(adType, referrer, Util::GetPlatform());
}

std::string AdData::GetAdId(AdType adType, const std::string& referrer, const std::string& platformName) {
    std::string source = LocalStorage::GetString(LocalStorageKeys::TEST_REFERRER);
    if (source.empty()) source = referrer;

    const Table* table = nullptr;
    if (platformName == "ANDROID") {
        if (adType == AdType::Other) table = &android_other_ads();
        if (adType == AdType::Reader) table = &android_reader_ads();
    } else if (platformName == "IOS") {
        if (adType == AdType::Other) table = &ios_other_ads();
        if (adType == AdType::Reader) table = &ios_reader_ads();
    }
    if (!table) return {};
    const std::string* unit = Find(*table, source);
    if (!unit) unit = Find(*table, "organic");
    return unit ? *unit : std::string();
}
