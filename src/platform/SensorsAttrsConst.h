#pragma once
// Property values that name a scene or a source.

struct SensorsAttrsConst {
    static constexpr const char* HOME = "home";
    static constexpr const char* HOMEBANNER = "homebanner";
    static constexpr const char* READING = "reading";
    static constexpr const char* ROLE = "role";
    static constexpr const char* ChatReading = "novelsreading";
    static constexpr const char* TxtReading = "cdnovelsreading";
    static constexpr const char* ClothRoom = "clothroom";
    static constexpr const char* CrushIceGift = "crushicegift";
    static constexpr const char* SpecialGift = "specialgift";
    static constexpr const char* Facebook = "facebook";
    static constexpr const char* AppleId = "appleid";
    static constexpr const char* Google = "google";
};
