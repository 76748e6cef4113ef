#pragma once
// Events of the developer tools.

// The developer switch "gm_switch_on" changed (the settings screen shows or
// hides its developer buttons on it).
struct GmSwitchOnEvent {};
