#pragma once
#include <cstdint>

// Kind of a home section or category.
enum class CategoryShowType : int32_t {
    Common = 1,
    Wish = 2,
    Rank = 3,
    Weekly_Update = 4,
    Ticket_Free = 5,
    My = 6,
    Chat = 7,
};
