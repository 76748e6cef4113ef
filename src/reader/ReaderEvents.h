#pragma once
// Events the text reader and its chooser exchange.
#include "model/records/TextNovelChapterList.h"

// The list was pulled down past its top: the previous chapter.
struct TxtReadRequestTurnToLastChapterEvent {};
// The list was pulled up past its bottom: the next chapter.
struct TxtReadRequestTurnToNextChapterEvent {};
// A chapter was chosen in the chooser.
struct TxtReadRequestTurnToTargetChapterEvent {
    TextNovelChapter chapterInfo;
};
