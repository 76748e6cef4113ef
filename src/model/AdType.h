#pragma once
// Rewarded-ad placements and the places an ad was offered.

// Placement of an ad offer.
enum class AdType : int {
    Reader = 1,
    Other = 2,
};

// Where an ad was offered.
enum class AdSC : int {
    CLOTH = 0,
    PAY = 1,
    BOX = 2,
    TASK = 3,
    TAB = 4,
    CLOTHROOM = 5,
};
