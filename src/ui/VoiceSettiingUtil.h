#pragma once
// The user's two audio switches, music and sound: bools in the key-value store
// ("music", "sound"), on when never stored. Changing one stores it, reports it
// to analytics and announces it on the event bus, where AudioMgr applies it.
#include "engine/Singleton.h"
#include "model/AppEvents.h"  // the two switch events

class VoiceSettiingUtil : public engine::Singleton<VoiceSettiingUtil> {
public:
    bool GetMusicSwitch() const;
    bool GetSoundSwitch() const;
    // Flip, store, track, announce; return the new value.
    bool ChangeMusicSwitch();
    bool ChangeSoundSwitch();

private:
    friend class engine::Singleton<VoiceSettiingUtil>;
    VoiceSettiingUtil() = default;
};
