#pragma once
// What the chapter-end ticket check needs of the story being read. The story
// managers sit below the economy but are filled in at start-up by the
// composition root, so the check names only these few calls. An empty slot
// answers as if no story were loaded (id 0, no chapters, nothing locked).
#include <string>
#include <vector>

#include "engine/CallSlot.h"
#include "model/Novel.h"

class TicketStorySlots {
public:
    TicketStorySlots() = delete;

    // The current interactive story's id (0 when none).
    static inline engine::CallSlot<int()> storyId{"TicketStorySlots::storyId"};
    // The index of the chapter being read (0 = prologue).
    static inline engine::CallSlot<int()> chapterIndex{"TicketStorySlots::chapterIndex"};
    // Whether that chapter of that story still needs a ticket (free windows and earlier unlocks count).
    static inline engine::CallSlot<bool(int bookId, int chapterIndex)> needTickets{
        "TicketStorySlots::needTickets"};
    // Whether the next chapter's script is present in the story's directory.
    static inline engine::CallSlot<bool()> haveNextChapter{"TicketStorySlots::haveNextChapter"};
    // The current story's background picture URL.
    static inline engine::CallSlot<std::string()> bgUrl{"TicketStorySlots::bgUrl"};
    // The current story's package entries.
    static inline engine::CallSlot<std::vector<ChapterResItem>()> chapters{"TicketStorySlots::chapters"};
    // Restarts the current chapter from its first line.
    static inline engine::CallSlot<void()> restartChapter{"TicketStorySlots::restartChapter"};
};
