#pragma once
// Events of the built-in avatar choice.
#include <string>

// The pending choice changed in the picker.
struct UserAvatarChangeEvent {
    std::string selectAvatar;
};

// The saved avatar changed (saved or cleared).
struct UserAvatarUpdateEvent {};
