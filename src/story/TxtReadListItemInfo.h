#pragma once
// One row of the text-story reader: a chapter's header, a paragraph or its end.
#include <string>

struct TxtReadListItemInfo {
    int index = 0;      // header and end rows: the chapter's number from 1; 0 for paragraphs
    int chapterId = 0;  // header and end rows: the chapter record's story id; 0 for paragraphs
    std::string content;
    int order = 0;  // 0 the header, 1..n the paragraphs, n + 1 the end

    TxtReadListItemInfo() = default;
    TxtReadListItemInfo(int index_, int chapterId_, std::string content_, int order_)
        : index(index_), chapterId(chapterId_), content(std::move(content_)), order(order_) {}
};
