// Action types of a mapping entry and timing modes, with the names the dialogs show.
#pragma once
#include <windows.h>

enum ActionType {
  ACT_NONE = 0,
  ACT_KEY = 1,
  ACT_MOUSE_LEFT = 2,
  ACT_MOUSE_RIGHT = 3,
  ACT_MOUSE_MIDDLE = 4,
  ACT_WHEEL_UP = 5,
  ACT_WHEEL_DOWN = 6,
  ACT_CURSOR_LEFT = 7,
  ACT_CURSOR_RIGHT = 8,
  ACT_CURSOR_UP = 9,
  ACT_CURSOR_DOWN = 10,
  ACT_SPEED_UP = 11,
  ACT_SPEED_DOWN = 12,
  ACT_CURSOR_POS = 13,
  ACT_SCREEN_CENTRE = 14,
  ACT_WINDOW_CENTRE = 15,
  ACT_COUNT = 16
};

enum TimingMode { MODE_NONE = 0, MODE_AUTORELEASE = 1, MODE_AUTOREPEAT = 2, MODE_COUNT = 3 };

// Names in type order; the input editor lists them in the same order.
extern const WCHAR* const kActionTypeTexts[ACT_COUNT];
extern const WCHAR* const kTimingModeTexts[MODE_COUNT];
