#pragma once
// Events of the developer tools.

// The developer switch ("gm_switch_on") was set or cleared.
struct GmSwitchOnEvent {};
