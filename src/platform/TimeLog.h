#pragma once
// Durations reported as analytics events: the launch (once per process), each
// foreground period, each reading period, and one section clock that callers
// time their own work with. All on the local wall clock, main thread only.
//
// Invariants: an unset clock is DateTime::MinValue() and makes the reporting
// operations do nothing; sections never nest (a second BeginSection restarts
// the one clock); a background period is never counted as reading.
#include <functional>
#include <string>

#include "nlohmann/json.hpp"
#include "storage/Util.h"

class TimeLog {
public:
    TimeLog() = delete;

    static void StartLaunch();
    static void EndLaunch();
    static void ResumeApp();
    static void PauseApp();
    static void OpenReadingPage();
    static void QuitReadingPage();
    static void BeginSection();
    // Milliseconds since BeginSection, 0 when no section runs; ends the section.
    static double EndSection();

    // Process state, kept public for the debug tools and the tests.
    static inline DateTime startLaunchTime = DateTime::MinValue();
    static inline DateTime readingTime = DateTime::MinValue();
    static inline DateTime appResumeTime = DateTime::MinValue();
    static inline bool isAppStart = true;
    static inline bool inReadingPage = false;
    static inline DateTime traceTime = DateTime::MinValue();

    // Back to the state of a fresh process (tests).
    static void ResetForTests();

private:
    static void PauseReading();
    static double MillisSince(const DateTime& since);
    static bool IsSet(const DateTime& t) { return t != DateTime::MinValue(); }
    static nlohmann::ordered_json ReadingPosition(double duration);
};
