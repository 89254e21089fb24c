// The names the dialogs show for the action types and timing modes.
#pragma once
#include <windows.h>

#include "mapping/MappingTable.h"

// In type and mode order; the input editor lists them in the same order.
extern const WCHAR* const kActionTypeTexts[ACT_COUNT];
extern const WCHAR* const kTimingModeTexts[MODE_COUNT];
