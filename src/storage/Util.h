#pragma once
// Shared helpers of every subsystem: platform name, time stamps and local
// calendar tests, count-down and text formats, hashes and encodings, ids,
// shuffling, a piecewise progress map and prefixed log lines.
//
// Every reading of "now" goes through engine::Clock, so a test that installs a
// VirtualClock decides the day, the time and the local zone.
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Routine.h"

// A local calendar moment as 100-ns ticks since 0001-01-01 00:00 (local time).
struct DateTime {
    static constexpr int64_t TICKS_PER_MILLISECOND = 10'000;
    static constexpr int64_t TICKS_PER_SECOND = 10'000'000;
    static constexpr int64_t TICKS_PER_DAY = 864'000'000'000;
    // Ticks at 1970-01-01 00:00.
    static constexpr int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;

    int64_t ticks = 0;

    static DateTime MinValue() { return DateTime{0}; }
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    // Whole days since 0001-01-01.
    int64_t DayNumber() const { return ticks / TICKS_PER_DAY; }
    DateTime Date() const { return DateTime{DayNumber() * TICKS_PER_DAY}; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks % TICKS_PER_DAY / (3600 * TICKS_PER_SECOND)); }
    int Minute() const {
        return static_cast<int>(ticks % (3600 * TICKS_PER_SECOND) / (60 * TICKS_PER_SECOND));
    }
    int Second() const { return static_cast<int>(ticks % (60 * TICKS_PER_SECOND) / TICKS_PER_SECOND); }
    // "yyyyMMdd".
    std::string DateText() const;

    auto operator<=>(const DateTime&) const = default;
};

// Flags for Util::TruncateString; combine with |.
struct TruncateOptions {
    enum : int {
        None = 0,
        FinishWord = 1,
        AllowLastWordToGoOverMaxLength = 2,
        IncludeEllipsis = 4,
    };
};

class Util {
public:
    Util() = delete;

    // When false the three log operations print nothing.
    static inline bool hasLog = true;

    // ---- Platform and device ----
    // "UNKNOWN" on this desktop build.
    static std::string GetPlatform();
    static bool IsNative();
    // Screen height / width of at least 2.
    static bool IsFullScreen();
    // The size IsFullScreen measures; the UI set-up reports the window's size here.
    static void SetScreenSize(int width, int height);
    static bool NetAvailable();
    static bool IsWifi();
    // No vibration motor on the desktop: nothing happens.
    static void Vibrate();
    static void ClearMemory();
    // Lets the renderer go of the decoded pictures the next drawing does not use.
    static void UnloadUnusedAssets();

    // ---- Time ----
    // Unix milliseconds, truncated.
    static int64_t GetTime();
    // Unix seconds (true) or milliseconds (false), rounded to nearest, halves to even.
    static int64_t GetTimeStamp(bool bflag);
    // The local date-time now, and the same as ticks.
    static DateTime Now();
    static int64_t LocalTicks();
    // "yyyyMMdd" of today's local date.
    static std::string TodayText();
    // Decimal Unix time: 13 characters are milliseconds, 10 seconds; anything
    // else (or a text that is not a number) gives the minimum date-time. The
    // local offset in force at the epoch is applied.
    static DateTime ConvertToDateTime(const std::string& timestamp);
    static bool IsSameDay(const DateTime& date1, const DateTime& date2);
    // Whole calendar days from the date of dateStart to the date of dateEnd.
    static int DateDiff(const DateTime& dateStart, const DateTime& dateEnd);
    static bool IsDateLongerThan(int64_t lastDate, int64_t currentDate, int64_t duration);
    // Seconds to whole hours, rounded up.
    static int GetRemainHour(int64_t time);
    // "HH:MM:SS" with hours, else "MM:SS" with unbounded minutes; two digits at least per field.
    static std::string FormatCountDownTime(int64_t time, bool isHaveHour);
    // "{days}天{hours}小时"; empty when the text is not an integer.
    static std::string GetTimeFormat(const std::string& time);

    // ---- Text and numbers ----
    // Lengths count characters (code points) of UTF-8 text.
    static std::string TruncateString(const std::optional<std::string>& valueToTruncate, int maxLength,
                                      int options);
    static bool IsNullOrEmpty(const std::optional<std::string>& str);
    // Text conversions; a text that is not a number gives 0.
    static int32_t Int(std::string_view o);
    static int64_t Long(std::string_view o);
    static std::string String(double o);
    // Rounded to 2 decimals; 0 for a text that is not a number.
    static float Float(std::string_view o);
    // Up to 8 characters with group separators, then M, B, T with 2 decimals.
    static std::string MergeChip(int64_t value);
    static std::string EncodeNonAsciiCharacters(const std::string& value);
    static std::string DecodeEncodedNonAsciiCharacters(const std::string& value);
    static std::string GetAllSectionsItems(const std::string& fileStrs,
                                           const std::vector<std::string>& sections);
    // Every byte of the text in the named encoding as "%XX"; empty when the encoding is unknown.
    static std::string UrlEncode(const std::string& str, const std::string& mode);
    static std::vector<uint8_t> StrEncode(const std::string& str);
    static std::vector<uint8_t> ToUTF8Bytes(const std::string& input);
    static std::string FromUTF8Bytes(const std::vector<uint8_t>& input);

    // ---- Hashes, encodings and ids ----
    static std::string Md5(const std::string& input);
    static std::string Md5_GB(const std::string& input);
    static std::string Base64(const std::string& input);
    static std::string EncodeBase64(const std::string& input);
    // Empty text (and an error line) when the input is not Base64.
    static std::string DecodeBase64(const std::string& input);
    // nullopt (and an error line) when the file cannot be read.
    static std::optional<std::string> md5file(const std::string& file);
    // Hashes the file on a worker thread; the awaiting routine resumes on the
    // main thread with *result set (nullopt and an error line on failure).
    static engine::Routine Md5FileAsync(std::string file, std::optional<std::string>* result);
    // Public/private keys as XML key text (<RSAKeyValue>); PKCS #1 v1.5 over
    // UTF-16LE text, Base64 result. Empty text (and an error line) on failure.
    static std::string RSAEncrypt(const std::string& publickey, const std::string& content);
    static std::string RSADecrypt(const std::string& privatekey, const std::string& content);
    static std::string NewGuid();

    // ---- Encrypted text files (declared and implemented in UtilEncrypt.cpp) ----
    // Forward to XXTeaFile: empty text when the file is missing or does not
    // decipher; false when the file could not be written.
    static std::string LoadFileByXXTea(const std::string& path);
    static bool SaveFileByXXTea(const std::string& path, const std::string& content);
    // ---- end of encrypted text files ----

    // ---- Random and progress ----
    // min inclusive, max exclusive (min when the range is empty).
    static int Random(int min, int max);
    // Both ends inclusive.
    static float RandomF(float min, float max);
    // In-place shuffle that draws partners from 0..n-2: two elements always swap,
    // and the element that was last never stays last.
    template <class T>
    static std::vector<T>& ListRandom(std::vector<T>& myList) {
        const size_t n = myList.size();
        if (n < 2) return myList;
        std::mt19937 rng(static_cast<uint32_t>(LocalTicks()));
        std::uniform_int_distribution<size_t> pick(0, n - 2);
        for (size_t i = 0; i < n; ++i) {
            size_t j = pick(rng);
            if (j != i) std::swap(myList[i], myList[j]);
        }
        return myList;
    }
    // Thresholds conditionProgressVal (ascending) map to bar positions conditionsVal.
    static float CalculateAverageProgressVal(float nowVal, const std::vector<float>& conditionsVal,
                                             const std::vector<float>& conditionProgressVal);

    // ---- Logging and network names ----
    static void Log(const std::string& str);
    static void LogWarning(const std::string& str);
    static void LogError(const std::string& str);
    // The inner (nested) exception's message when there is one.
    static void LogException(const std::exception& e);
    // The line Log would print (the clock value, a tab and the tag, then str).
    static std::string FormatLogLine(const std::string& tag, const std::string& str);
    static bool ParseIpFromHost(const std::string& host, std::optional<std::string>& address);

private:
    static inline int screenWidth = 0;
    static inline int screenHeight = 0;
};
