#pragma once
// Events of the developer tools. The record sits with every other event
// record so the settings screen, below the tools, can send and hear it.

// The developer switch "gm_switch_on" was set or cleared (the settings screen
// shows or hides its developer buttons on it).
struct GmSwitchOnEvent {};
