#pragma once
// Events of the reading screens, sent on engine::EventBus.
#include <memory>

#include "model/ChapterChat.h"

// A reading position changed: story cells showing the story refresh their
// progress. novelId -1 means every story.
struct ReadProgressUpdateEvent {
    int novelId = 0;
};

// A story or a chapter was restarted and its chapter loaded again: the
// readers start over from the saved position.
struct ReadReplayGameEvent {};

// The engine knows the next chat; null when the chapter has no further chat.
struct ReadNextChatStartEvent {
    ChapterChatPtr chat;
};

// Background, weather, characters and camera of the chat are in place; its box comes next.
struct ReadNextChatRoleAnimEndEvent {
    ChapterChatPtr chat;
};

// The chat's box is shown and its score recorded.
struct ReadNextChatDoneEvent {
    ChapterChatPtr chat;
};

// The next chapter's script is ready; the chapter change begins.
struct DoBeforeNextChapterStartEvent {};

// The new chapter's first chat has been staged.
struct ReadEnterNextChapterStartEvent {};

// The tap hint showed itself.
struct ReadHandTipShowEvent {};

// The user chose an option (after any payment); isFree: it cost nothing now.
struct ReadOptionSelectedEvent {
    ChapterSelect option;
    bool isFree = false;
};

// The user confirmed a look, after it was paid and stored.
struct ReadRoleSelectEvent {
    ChapterSelect option;
};

// The user confirmed a name that passed its checks, after it was stored.
struct ReadNameInputFinishEvent {};

// A box or auto play asks the engine to go on to the next chat.
struct ReadTurnToNextChatEvent {};

// The top bar shows (true) or hides its diamond balance.
struct ReadSetDiamondInfoTokenStateEvent {
    bool isShow = false;
};

// The cloakroom and its entry on the reading screen.
// The cloakroom view opened (auto play stops, the backdrop fades in).
struct ReadClothRoomViewOpenEvent {};
// The cloakroom view closed (the entry shows again, the backdrop fades out).
struct ReadClothRoomViewCloseEvent {};
// The leading role's look may have changed: a visible character is drawn again.
struct ReadForceUpdateRoleEvent {};
