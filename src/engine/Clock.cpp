#include "engine/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <utility>

namespace engine {
namespace {

std::unique_ptr<Clock>& Installed() {
    static std::unique_ptr<Clock> clock = std::make_unique<RealClock>();
    return clock;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's civil algorithms).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

}  // namespace

int64_t Clock::UnixMillis() const {
    return static_cast<int64_t>(std::floor(UnixSecondsPrecise() * 1000.0));
}

int64_t Clock::UnixSeconds() const {
    return static_cast<int64_t>(std::floor(UnixSecondsPrecise()));
}

LocalDateTime Clock::LocalNow() const {
    const int64_t millis = UnixMillis();
    const int64_t seconds = FloorDiv(millis, 1000);
    LocalDateTime local = ToLocal(seconds);
    local.millisecond = static_cast<int>(millis - seconds * 1000);
    return local;
}

LocalDateTime Clock::ToLocal(int64_t unixSeconds) const {
    const int64_t localSeconds = unixSeconds + UtcOffsetSeconds(unixSeconds);
    const int64_t days = FloorDiv(localSeconds, 86400);
    const int64_t secondOfDay = localSeconds - days * 86400;
    LocalDateTime local;
    CivilFromDays(days, local.year, local.month, local.day);
    local.hour = static_cast<int>(secondOfDay / 3600);
    local.minute = static_cast<int>(secondOfDay / 60 % 60);
    local.second = static_cast<int>(secondOfDay % 60);
    // 1970-01-01 was a Thursday.
    local.weekday = static_cast<int>(((days % 7) + 11) % 7);
    local.millisecond = 0;
    return local;
}

int64_t Clock::FromLocal(const LocalDateTime& local) const {
    const int64_t localSeconds = DaysFromCivil(local.year, local.month, local.day) * 86400 +
                                 int64_t(local.hour) * 3600 + int64_t(local.minute) * 60 + local.second;
    // The zone's offset depends on the moment itself; two refinements settle it
    // everywhere except inside a daylight-saving gap.
    int64_t guess = localSeconds - UtcOffsetSeconds(localSeconds);
    guess = localSeconds - UtcOffsetSeconds(guess);
    return guess;
}

Clock& Clock::Get() {
    return *Installed();
}

void Clock::Install(std::unique_ptr<Clock> clock) {
    if (!clock) clock = std::make_unique<RealClock>();
    Installed() = std::move(clock);
}

double RealClock::UnixSecondsPrecise() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double RealClock::MonotonicSeconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double RealClock::BootSeconds() const {
#ifdef CLOCK_BOOTTIME
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0) return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
#endif
    return MonotonicSeconds();
}

int64_t RealClock::UtcOffsetSeconds(int64_t unixSeconds) const {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return 0;
    return tm.tm_gmtoff;
}

void RealClock::BeginFrame(double deltaSeconds) {
    delta_ = deltaSeconds;
    frameTime_ += deltaSeconds;
    ++frames_;
}

VirtualClock::VirtualClock(double unixSeconds, int64_t utcOffset)
    : wall_(unixSeconds), utcOffset_(utcOffset) {}

void VirtualClock::BeginFrame(double deltaSeconds) {
    delta_ = deltaSeconds;
    frameTime_ += deltaSeconds;
    ++frames_;
    wall_ += deltaSeconds;
    monotonic_ += deltaSeconds;
    boot_ += deltaSeconds;
}

ScopedVirtualClock::ScopedVirtualClock(double unixSeconds, int64_t utcOffset) {
    auto clock = std::make_unique<VirtualClock>(unixSeconds, utcOffset);
    clock_ = clock.get();
    previous_ = std::exchange(Installed(), std::move(clock));
}

ScopedVirtualClock::~ScopedVirtualClock() {
    // If someone installed another clock meanwhile, theirs stays.
    if (Installed().get() == clock_)
        Installed() = previous_ ? std::move(previous_) : std::make_unique<RealClock>();
}

}  // namespace engine
