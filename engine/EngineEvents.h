// Transitions of one input between two passes, and the events they give the action handlers.
#pragma once

// (previous bit << 1) | current bit
enum Transition { TR_IDLE = 0, TR_PRESSED = 1, TR_RELEASED = 2, TR_HELD = 3, TR_COUNT = 4 };

// A transition's index doubles as its first event; EV_REPEAT is a release followed at once by a press.
enum EngineEvent { EV_PRESS = 1, EV_RELEASE = 2, EV_REPEAT = 3, EV_COUNT = 4 };
