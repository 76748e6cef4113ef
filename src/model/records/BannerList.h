#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

// Which tab a banner list belongs to.
enum class BannerPathType : int32_t {
    Story = 1,
    Novel = 2,
};

struct Banner {
    int32_t id = 0;
    std::string title;
    int32_t bannerType = 0;    // BannerPathType
    int32_t jumpCategory = 0;  // 1 story id in ext, 2 store, 3 URL in ext
    std::string ext;
    std::string thumbnail;

    void FromJson(const nlohmann::json& j);
};

struct BannerList {
    std::vector<Banner> list;
    int32_t count = 0;

    void FromJson(const nlohmann::json& j);
};
