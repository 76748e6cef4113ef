#pragma once
// Events of the home window and the catalogue, sent on engine::EventBus.

// Tells the recent-books section to rebuild from the cache.
struct MyNovelsListChangeEvent {};

// The open story details dialog renders its story again (a day pass changed its free state).
struct ForceUpdateNovelDetailViewEvent {};
