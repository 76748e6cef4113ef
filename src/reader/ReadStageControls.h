#pragma once
// The reading screen's other controllers in their plain form, so the screen
// carries all fifteen (the stage's controllers, the cloakroom entry, auto
// play, the free-ticket box and the debug overlay have headers of their own,
// included here for the screen). Their operations are virtual, so tests can
// replace them.
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "model/ChapterChat.h"
#include "reader/ReadAutoClickControl.h"
#include "reader/ReadBgControl.h"
#include "reader/ReadCameraControl.h"
#include "reader/ReadClothRoomControl.h"
#include "reader/ReadEffectControl.h"
#include "reader/ReadRoleControl.h"
#include "reader/ReadTicketRewardControl.h"
