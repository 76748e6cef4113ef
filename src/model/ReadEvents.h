#pragma once
// Events of the reading screens, sent on engine::EventBus.

// A reading position changed: story cells showing the story refresh their
// progress. novelId -1 means every story.
struct ReadProgressUpdateEvent {
    int novelId = 0;
};

// A story or a chapter was restarted and its chapter loaded again: the
// readers start over from the saved position.
struct ReadReplayGameEvent {};
