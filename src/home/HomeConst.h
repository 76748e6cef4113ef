#pragma once
// Numbers of the home window's tabs and the length of a day.

struct HomeConst {
    static constexpr int STORIES_TAB_INDEX = 0;
    static constexpr int CATEGORY_TAB_INDEX = 1;
    static constexpr int NOVELS_TAB_INDEX = 2;
    static constexpr int MY_TAB_INDEX = 3;
    static constexpr int ONE_DAY_SECOND = 86400;
};
