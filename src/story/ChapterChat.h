#pragma once
// The chat and option records live with the other shared records, so the
// reader's events can carry them.
#include "model/ChapterChat.h"
