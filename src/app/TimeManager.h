#pragma once
// Kept as the class the rest of the app may name; it holds nothing and does nothing.
#include "engine/Singleton.h"

class TimeManager : public engine::Singleton<TimeManager> {
private:
    friend class engine::Singleton<TimeManager>;
    TimeManager() = default;
};
