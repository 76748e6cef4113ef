#pragma once
// Product-analytics events. An event is one JSON object: the sender's
// properties plus "eventName". Each is logged with the "[Sensors Log] "
// prefix and handed to the platform's Track; debug builds send them too.
// On the desktop they also land in a local file, one object a line.
#include <nlohmann/json.hpp>
#include <string>

class SensorsService {
public:
    SensorsService() = delete;

    // A null param sends the name alone; an "eventName" the param holds is replaced.
    static void Track(const std::string& eventName, nlohmann::ordered_json param = nullptr);
    // Adds the reading position (novelId, novel_name, chapter, chatId, novel_version) first.
    static void TrackWithNovelInfo(const std::string& eventName, nlohmann::ordered_json param);
    // The five reading-position properties TrackWithNovelInfo adds, set on param
    // (a record that goes on to another channel afterwards carries them too).
    static void AddNovelInfo(nlohmann::ordered_json& param);
    static void TrackDuration(const std::string& eventName, double duration);
    static void TrackCount(const std::string& eventName, float count);
    // Refreshes the analytics SDK's user profile.
    static void ProfileSet();

private:
    static void Send(const std::string& eventName, const nlohmann::ordered_json& event);
};
