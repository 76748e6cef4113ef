#include "storage/Util.h"

#include <arpa/inet.h>
#include <iconv.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/Clock.h"
#include "engine/Hash.h"
#include "engine/Log.h"
#include "engine/Result.h"
#include "engine/Worker.h"
#include "gui/Pictures.h"
#include "storage/Utf8.h"

namespace {

constexpr int64_t DAYS_FROM_YEAR_ONE_TO_EPOCH = 719'162;

std::chrono::year_month_day CivilOf(int64_t dayNumber) {
    return std::chrono::year_month_day(
        std::chrono::sys_days(std::chrono::days(dayNumber - DAYS_FROM_YEAR_ONE_TO_EPOCH)));
}

std::string TwoDigits(int64_t v) {
    std::string s = std::to_string(v);
    return v < 10 ? "0" + s : s;
}

// Whole text as a decimal integer (an optional leading "-"); nullopt otherwise.
std::optional<int64_t> ParseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

std::string EncodeUtf8(const std::u32string& s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s) AppendUtf8(out, cp);
    return out;
}

std::u16string Utf16Of(const std::string& s) {
    std::u16string out;
    for (char32_t cp : DecodeUtf8(s)) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf8OfUtf16(const std::u16string& s) {
    return Utf8OfUtf16Units(s.size(), [&s](size_t i) { return static_cast<char32_t>(s[i]); });
}

// UTF-8 text into another character encoding; a character the target lacks becomes "?".
std::optional<std::string> ConvertFromUtf8(const std::string& text, const std::string& encoding) {
    iconv_t cd = iconv_open(encoding.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // An unmappable or broken sequence: one "?" in its place.
            out.push_back('?');
            size_t skip = 1;
            while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
            in += skip;
            inLeft -= skip;
        }
    }
    char* o = buffer;
    size_t oLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, static_cast<size_t>(o - buffer));
    iconv_close(cd);
    return out;
}

std::mt19937& SharedRandom() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

// ---- DateTime ----

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
    using namespace std::chrono;
    auto days = sys_days(std::chrono::year(year) / month / day).time_since_epoch().count() +
                DAYS_FROM_YEAR_ONE_TO_EPOCH;
    return DateTime{days * TICKS_PER_DAY + (hour * 3600LL + minute * 60LL + second) * TICKS_PER_SECOND};
}

int DateTime::Year() const {
    return static_cast<int>(CivilOf(DayNumber()).year());
}
int DateTime::Month() const {
    return static_cast<int>(static_cast<unsigned>(CivilOf(DayNumber()).month()));
}
int DateTime::Day() const {
    return static_cast<int>(static_cast<unsigned>(CivilOf(DayNumber()).day()));
}

std::string DateTime::DateText() const {
    auto ymd = CivilOf(DayNumber());
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

// ---- Platform and device ----

std::string Util::GetPlatform() {
    return "UNKNOWN";
}

bool Util::IsNative() {
    std::string platform = GetPlatform();
    return platform == "ANDROID" || platform == "IOS";
}

void Util::SetScreenSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
}

bool Util::IsFullScreen() {
    if (screenWidth <= 0) return false;
    return static_cast<float>(screenHeight) / static_cast<float>(screenWidth) >= 2.0f;
}

bool Util::NetAvailable() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
        int family = a->ifa_addr->sa_family;
        found = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return found;
}

// Every route a desktop has is a local network one.
bool Util::IsWifi() {
    return NetAvailable();
}

void Util::Vibrate() {}

// The unused resources are the renderer's decoded pictures.
void Util::ClearMemory() {
    UnloadUnusedAssets();
}
void Util::UnloadUnusedAssets() {
    // The renderer's decoded pictures that the next drawing does not use go.
    gui::Pictures::ReleaseUnused();
}

// ---- Time ----

int64_t Util::GetTime() {
    return engine::Clock::Get().UnixMillis();
}

int64_t Util::GetTimeStamp(bool bflag) {
    double seconds = engine::Clock::Get().UnixSecondsPrecise();
    // The default rounding mode rounds halves to even.
    return static_cast<int64_t>(std::nearbyint(bflag ? seconds : seconds * 1000.0));
}

int64_t Util::LocalTicks() {
    const auto& clock = engine::Clock::Get();
    double unix = clock.UnixSecondsPrecise();
    auto micros = static_cast<int64_t>(std::floor(unix * 1e6));
    int64_t offset = clock.UtcOffsetSeconds(static_cast<int64_t>(std::floor(unix)));
    return DateTime::UNIX_EPOCH_TICKS + micros * 10 + offset * DateTime::TICKS_PER_SECOND;
}

DateTime Util::Now() {
    return DateTime{LocalTicks()};
}

std::string Util::TodayText() {
    return Now().DateText();
}

DateTime Util::ConvertToDateTime(const std::string& timestamp) {
    int64_t unit;
    if (timestamp.size() == 13)
        unit = DateTime::TICKS_PER_MILLISECOND;
    else if (timestamp.size() == 10)
        unit = DateTime::TICKS_PER_SECOND;
    else
        return DateTime::MinValue();
    auto value = ParseDecimal(timestamp);
    if (!value || *value < 0) return DateTime::MinValue();
    int64_t epoch =
        DateTime::UNIX_EPOCH_TICKS + engine::Clock::Get().UtcOffsetSeconds(0) * DateTime::TICKS_PER_SECOND;
    return DateTime{epoch + *value * unit};
}

bool Util::IsSameDay(const DateTime& date1, const DateTime& date2) {
    return date1.DateText() == date2.DateText();
}

int Util::DateDiff(const DateTime& dateStart, const DateTime& dateEnd) {
    return static_cast<int>(dateEnd.DayNumber() - dateStart.DayNumber());
}

bool Util::IsDateLongerThan(int64_t lastDate, int64_t currentDate, int64_t duration) {
    return currentDate - lastDate > duration;
}

int Util::GetRemainHour(int64_t time) {
    return static_cast<int>(std::ceil(static_cast<double>(time) / 3600.0));
}

std::string Util::FormatCountDownTime(int64_t time, bool isHaveHour) {
    auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    std::string text;
    int64_t h = 0;
    if (isHaveHour) {
        h = floorDiv(time, 3600);
        text += TwoDigits(h) + ":";
    }
    int64_t m = floorDiv(time - 3600 * h, 60);
    int64_t s = time - 3600 * h - 60 * m;
    return text + TwoDigits(m) + ":" + TwoDigits(s);
}

std::string Util::GetTimeFormat(const std::string& time) {
    auto value = ParseDecimal(time);
    if (!value) return "";
    int64_t days = *value / 86400;
    int64_t rest = *value - days * 86400;
    auto hours = static_cast<int64_t>(std::ceil(static_cast<double>(rest) / 3600.0));
    return std::to_string(days) + "天" + std::to_string(hours) + "小时";
}

// ---- Text and numbers ----

std::string Util::TruncateString(const std::optional<std::string>& valueToTruncate, int maxLength,
                                 int options) {
    if (!valueToTruncate) return "";
    std::u32string text = DecodeUtf8(*valueToTruncate);
    if (static_cast<int64_t>(text.size()) <= maxLength) return *valueToTruncate;
    const bool ellipsis = options & TruncateOptions::IncludeEllipsis;
    if (ellipsis) --maxLength;
    const size_t limit = static_cast<size_t>(std::max(maxLength, 0));
    std::u32string kept;
    if (!(options & TruncateOptions::FinishWord)) {
        kept = text.substr(0, limit);
    } else if (options & TruncateOptions::AllowLastWordToGoOverMaxLength) {
        size_t space = text.find(U' ', limit);
        kept = space == std::u32string::npos ? text : text.substr(0, space);
    } else {
        size_t space = text.rfind(U' ', limit);
        kept = space == std::u32string::npos ? text : text.substr(0, space);
    }
    std::string result = EncodeUtf8(kept);
    if (ellipsis && kept.size() < text.size()) result += "...";
    return result;
}

bool Util::IsNullOrEmpty(const std::optional<std::string>& str) {
    return !str || str->empty();
}

int32_t Util::Int(std::string_view o) {
    auto v = ParseDecimal(Trim(o));
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return 0;
    return static_cast<int32_t>(*v);
}

int64_t Util::Long(std::string_view o) {
    return ParseDecimal(Trim(o)).value_or(0);
}

std::string Util::String(double o) {
    if (o == std::floor(o) && std::fabs(o) < 9.2e18) return std::to_string(static_cast<int64_t>(o));
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", o);
    return text;
}

float Util::Float(std::string_view o) {
    std::string s = Trim(o);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size()) return 0.0f;
    return static_cast<float>(std::round(v * 100.0) / 100.0);
}

std::string Util::MergeChip(int64_t value) {
    std::string digits = std::to_string(value);
    const size_t length = digits.size();
    auto twoDecimals = [](double v, const char* suffix) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f%s", v, suffix);
        return std::string(text);
    };
    if (length <= 8) {
        bool negative = value < 0;
        std::string plain = negative ? digits.substr(1) : digits;
        std::string grouped;
        for (size_t i = 0; i < plain.size(); ++i) {
            if (i > 0 && (plain.size() - i) % 3 == 0) grouped.push_back(',');
            grouped.push_back(plain[i]);
        }
        return negative ? "-" + grouped : grouped;
    }
    if (length <= 11) return twoDecimals(static_cast<double>(value) / 1e6, "M");
    if (length <= 14) return twoDecimals(static_cast<double>(value) / 1e9, "B");
    if (length <= 17) return twoDecimals(static_cast<double>(value) / 1e12, "T");
    return "99999.99T";
}

std::string Util::EncodeNonAsciiCharacters(const std::string& value) {
    std::string out;
    for (char16_t unit : Utf16Of(value)) {
        if (unit < 128) {
            out.push_back(static_cast<char>(unit));
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(unit));
            out += code;
        }
    }
    return out;
}

std::string Util::DecodeEncodedNonAsciiCharacters(const std::string& value) {
    // Work on UTF-16 units so that an escaped surrogate pair becomes one character.
    std::u16string units = Utf16Of(value);
    std::u16string out;
    auto isAlnum = [](char16_t c) { return c < 128 && std::isalnum(static_cast<unsigned char>(c)); };
    auto isHex = [](char16_t c) { return c < 128 && std::isxdigit(static_cast<unsigned char>(c)); };
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i] == u'\\' && i + 5 < units.size() + 0 && units[i + 1] == u'u' && isAlnum(units[i + 2]) &&
            isAlnum(units[i + 3]) && isAlnum(units[i + 4]) && isAlnum(units[i + 5]) && isHex(units[i + 2]) &&
            isHex(units[i + 3]) && isHex(units[i + 4]) && isHex(units[i + 5])) {
            std::string hex;
            for (int k = 2; k < 6; ++k) hex.push_back(static_cast<char>(units[i + k]));
            out.push_back(static_cast<char16_t>(std::stoul(hex, nullptr, 16)));
            i += 5;
        } else {
            out.push_back(units[i]);
        }
    }
    return Utf8OfUtf16(out);
}

std::string Util::GetAllSectionsItems(const std::string& fileStrs, const std::vector<std::string>& sections) {
    std::string out;
    size_t start = 0;
    while (start <= fileStrs.size()) {
        size_t end = fileStrs.find('\n', start);
        if (end == std::string::npos) end = fileStrs.size();
        std::string_view line(fileStrs.data() + start, end - start);
        bool section = line.find('[') != std::string_view::npos && line.find(']') != std::string_view::npos;
        std::string trimmed = Trim(line);
        if (!section && !trimmed.empty()) out += trimmed + "\n";
        start = end + 1;
    }
    return out;
}

std::string Util::UrlEncode(const std::string& str, const std::string& mode) {
    auto bytes = ConvertFromUtf8(str, mode);
    if (!bytes) {
        engine::LogError("UrlEncode: unknown encoding " + mode);
        return "";
    }
    std::string out;
    char code[4];
    for (unsigned char b : *bytes) {
        std::snprintf(code, sizeof code, "%%%02X", b);
        out += code;
    }
    return out;
}

std::vector<uint8_t> Util::StrEncode(const std::string& str) {
    auto bytes = ConvertFromUtf8(str, "GB2312");
    if (!bytes) return {};
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

std::vector<uint8_t> Util::ToUTF8Bytes(const std::string& input) {
    return std::vector<uint8_t>(input.begin(), input.end());
}

std::string Util::FromUTF8Bytes(const std::vector<uint8_t>& input) {
    return std::string(input.begin(), input.end());
}

// ---- Hashes, encodings and ids ----

std::string Util::Md5(const std::string& input) {
    return engine::Md5Hex(input);
}

std::string Util::Md5_GB(const std::string& input) {
    auto bytes = StrEncode(input);
    return engine::Md5Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string Util::Base64(const std::string& input) {
    return engine::Base64Encode(input);
}

std::string Util::EncodeBase64(const std::string& input) {
    return engine::Base64Encode(input);
}

std::string Util::DecodeBase64(const std::string& input) {
    auto decoded = engine::Base64Decode(input);
    if (!decoded) {
        engine::LogError("DecodeBase64: the text is not Base64");
        return "";
    }
    return *decoded;
}

namespace {

// Streamed in blocks: a package of hundreds of MiB is never held whole.
engine::Result<std::string> HashWholeFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return engine::Error{errno, "Could not open file " + file + ": " + std::strerror(errno)};
    engine::Md5Stream md5;
    std::vector<char> block(1 << 20);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        md5.Update(block.data(), static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) return engine::Error{-1, "Could not read file " + file};
    return md5.Hex();
}

// The text's form: the digest, or nothing with the failure logged.
std::optional<std::string> DigestOrLog(const engine::Result<std::string>& outcome) {
    if (!outcome) {
        engine::LogError("md5file() fail, error:" + outcome.Err().message);
        return std::nullopt;
    }
    return outcome.Value();
}

}  // namespace

std::optional<std::string> Util::md5file(const std::string& file) {
    return DigestOrLog(HashWholeFile(file));
}

engine::Routine Util::Md5FileAsync(std::string file, std::optional<std::string>* result) {
    struct State {
        std::optional<engine::Result<std::string>> outcome;
    };
    // Shared with the worker's delivery, which may outlive a stopped routine.
    auto state = std::make_shared<State>();
    engine::Worker::Run<engine::Result<std::string>>(
        [file] { return HashWholeFile(file); },
        [state](engine::Result<std::string> outcome) { state->outcome = std::move(outcome); });
    // A named awaitable: GCC 12 mishandles the destruction of temporaries with
    // non-trivial members inside a co_await expression.
    engine::WaitUntil finished{[state] { return state->outcome.has_value(); }};
    co_await std::move(finished);
    std::optional<std::string> digest = DigestOrLog(*state->outcome);
    if (result) *result = std::move(digest);
}

std::string Util::NewGuid() {
    std::string guid = engine::NewGuid();
    uint64_t product = 1;
    for (size_t i = 0; i + 1 < guid.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(guid[i])) ||
            !std::isxdigit(static_cast<unsigned char>(guid[i + 1])))
            continue;
        uint64_t byte = std::stoul(guid.substr(i, 2), nullptr, 16);
        product *= byte + 1;
        ++i;
    }
    uint64_t value = product - static_cast<uint64_t>(LocalTicks());
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// ---- Random and progress ----

int Util::Random(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(SharedRandom());
}

float Util::RandomF(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.0f))(SharedRandom());
}

float Util::CalculateAverageProgressVal(float nowVal, const std::vector<float>& conditionsVal,
                                        const std::vector<float>& conditionProgressVal) {
    const size_t count = std::min(conditionsVal.size(), conditionProgressVal.size());
    for (size_t i = 0; i < count; ++i) {
        if (nowVal < conditionProgressVal[i]) {
            if (i == 0) return nowVal / conditionProgressVal[0] * conditionsVal[0];
            float t0 = conditionProgressVal[i - 1], t1 = conditionProgressVal[i];
            return conditionsVal[i - 1] +
                   (nowVal - t0) / (t1 - t0) * (conditionsVal[i] - conditionsVal[i - 1]);
        }
    }
    return count == 0 ? 0.0f : conditionsVal[count - 1];
}

// ---- Logging and network names ----

std::string Util::FormatLogLine(const std::string& tag, const std::string& str) {
    // Hundredths of a second that wrap every 100 s: enough to order nearby lines.
    auto millis = static_cast<int64_t>(engine::Clock::Get().MonotonicSeconds() * 1000.0);
    return std::to_string(millis / 10 % 10000) + "\t" + tag + str;
}

void Util::Log(const std::string& str) {
    if (hasLog) engine::LogInfo(FormatLogLine("[Log]", str));
}

void Util::LogWarning(const std::string& str) {
    if (hasLog) engine::LogWarning(FormatLogLine("[Warn]", str));
}

void Util::LogError(const std::string& str) {
    // Devices log these at info level; the desktop build is the development case.
    if (!hasLog) return;
    if (IsNative())
        engine::LogInfo(FormatLogLine("[Error]", str));
    else
        engine::LogError(FormatLogLine("[Error]", str));
}

void Util::LogException(const std::exception& e) {
    if (auto* nested = dynamic_cast<const std::nested_exception*>(&e); nested && nested->nested_ptr()) {
        try {
            std::rethrow_exception(nested->nested_ptr());
        } catch (const std::exception& inner) {
            LogError(inner.what());
            return;
        } catch (...) {
        }
    }
    LogError(e.what());
}

bool Util::ParseIpFromHost(const std::string& host, std::optional<std::string>& address) {
    address.reset();
    unsigned char buffer[sizeof(in6_addr)];
    if (inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1) {
        address = host;
        return true;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    int rc = getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (rc != 0 || !list) {
        LogException(std::runtime_error(std::string("ParseIpFromHost: ") + gai_strerror(rc)));
        return false;
    }
    const addrinfo* chosen = list;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family == AF_INET6) {
            chosen = a;
            break;
        }
    }
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw =
        chosen->ai_family == AF_INET6
            ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(chosen->ai_addr)->sin6_addr)
            : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(chosen->ai_addr)->sin_addr);
    bool ok = inet_ntop(chosen->ai_family, raw, text, sizeof text) != nullptr;
    std::string family = chosen->ai_family == AF_INET6 ? "InterNetworkV6" : "InterNetwork";
    freeaddrinfo(list);
    if (!ok) {
        LogException(std::runtime_error("ParseIpFromHost: cannot write the address"));
        return false;
    }
    LogError("serali addressipv6=" + family);
    address = std::string(text);
    return true;
}
