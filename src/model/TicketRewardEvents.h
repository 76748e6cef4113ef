#pragma once
// Events of the free-ticket timer, sent on engine::EventBus.

// The counter, the day's count or the rules changed: every widget refreshes.
struct ReadTimeTicketRewardDataChangeEvent {};

// A claim has finished (after its fly animation, or at once when nothing flew).
struct ReadTimeTicketRewardGetEvent {};
