#include "platform/TimeLog.h"

#include "engine/Log.h"
#include "platform/BridgeHooks.h"
#include "platform/DataPointMgr.h"
#include "platform/SensorsService.h"

namespace {
constexpr double TWENTY_MINUTES_MS = 20 * 60 * 1000.0;

void AddReadingPosition(nlohmann::ordered_json& properties) {
    properties["novelId"] = BridgeHooks::PlayerNovelId();
    properties["novel_name"] = BridgeHooks::PlayerNovelTitle();
    properties["chapter"] = BridgeHooks::PlayerChapterIndex();
    properties["chatId"] = BridgeHooks::PlayerChatId();
    properties["novel_version"] = BridgeHooks::PlayerNovelVersion();
}

std::string Text(const DateTime& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.Year(), t.Month(), t.Day(),
                  t.Hour(), t.Minute(), t.Second(),
                  static_cast<int>(t.ticks % DateTime::TICKS_PER_SECOND / 10000));
    return text;
}
}  // namespace

double TimeLog::MillisSince(const DateTime& since) {
    return static_cast<double>(Util::LocalTicks() - since.ticks) * 0.0001;
}

void TimeLog::StartLaunch() {
    if (isAppStart) startLaunchTime = Util::Now();
}

void TimeLog::EndLaunch() {
    if (!IsSet(startLaunchTime) || !isAppStart) return;
    isAppStart = false;
    SensorsService::TrackDuration("app_launch_time", MillisSince(startLaunchTime));
    startLaunchTime = DateTime::MinValue();
}

void TimeLog::ResumeApp() {
    if (inReadingPage) {
        readingTime = Util::Now();
        engine::LogInfo("重置reading_duration" + Text(readingTime));
    }
    appResumeTime = Util::Now();
}

void TimeLog::PauseApp() {
    if (inReadingPage) PauseReading();
    if (!IsSet(appResumeTime)) return;
    SensorsService::TrackDuration("app_use_time", MillisSince(appResumeTime));
    appResumeTime = DateTime::MinValue();
}

void TimeLog::OpenReadingPage() {
    inReadingPage = true;
    readingTime = Util::Now();
}

void TimeLog::QuitReadingPage() {
    inReadingPage = false;
    PauseReading();
}

void TimeLog::BeginSection() {
    traceTime = Util::Now();
}

double TimeLog::EndSection() {
    if (!IsSet(traceTime)) return 0;
    double duration = MillisSince(traceTime);
    traceTime = DateTime::MinValue();
    return duration;
}

nlohmann::ordered_json TimeLog::ReadingPosition(double duration) {
    nlohmann::ordered_json properties = nlohmann::ordered_json::object();
    properties["duration"] = duration;
    AddReadingPosition(properties);
    return properties;
}

void TimeLog::PauseReading() {
    if (!IsSet(readingTime)) return;
    engine::LogInfo("开始reading_duration" + Text(readingTime));
    DateTime now = Util::Now();
    engine::LogInfo("结束reading_duration" + Text(now));
    double duration = static_cast<double>(now.ticks - readingTime.ticks) * 0.0001;
    nlohmann::ordered_json properties = ReadingPosition(duration);
    SensorsService::Track("reading_duration", properties);
    if (duration >= TWENTY_MINUTES_MS)
        DataPointMgr::Inst().Track("read_duartion_more_than_20min", properties);
    readingTime = DateTime::MinValue();
}

void TimeLog::ResetForTests() {
    startLaunchTime = readingTime = appResumeTime = traceTime = DateTime::MinValue();
    isAppStart = true;
    inReadingPage = false;
}
