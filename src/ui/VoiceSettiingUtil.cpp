#include "ui/VoiceSettiingUtil.h"

#include <nlohmann/json.hpp>

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace {
const char* BoolText(bool value) {
    return value ? "True" : "False";
}
}  // namespace

bool VoiceSettiingUtil::GetMusicSwitch() const {
    return LocalStorage::GetBool(LocalStorageKeys::MUSIC, true);
}

bool VoiceSettiingUtil::GetSoundSwitch() const {
    return LocalStorage::GetBool(LocalStorageKeys::SOUND, true);
}

bool VoiceSettiingUtil::ChangeMusicSwitch() {
    const bool now = !GetMusicSwitch();
    LocalStorage::SetBool(LocalStorageKeys::MUSIC, now);
    SensorsService::Track("setting_tap_music", nlohmann::ordered_json{{"switch", now}});
    engine::EventBus::Inst().Send(MusicSwitchChangeEvent{});
    engine::LogInfo(std::string("音乐开关: ") + BoolText(now));
    return now;
}

bool VoiceSettiingUtil::ChangeSoundSwitch() {
    const bool now = !GetSoundSwitch();
    LocalStorage::SetBool(LocalStorageKeys::SOUND, now);
    // The event's name is spelled with "tab" in the analytics catalogue.
    SensorsService::Track("setting_tab_sound", nlohmann::ordered_json{{"switch", now}});
    engine::EventBus::Inst().Send(SoundSwitchChangeEvent{});
    engine::LogInfo(std::string("音效开关: ") + BoolText(now));
    return now;
}
