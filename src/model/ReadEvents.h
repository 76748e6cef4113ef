#pragma once
// Events of the reading screens, sent on engine::EventBus.

// A reading position changed: story cells showing the story refresh their
// progress. novelId -1 means every story.
struct ReadProgressUpdateEvent {
    int novelId = 0;
};
