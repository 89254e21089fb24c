// Key events as a low-level keyboard hook of the test's thread sees them, whichever
// window has the focus: the virtual key, and whether it came up. Windows only.
#pragma once
#include <windows.h>

#include <utility>
#include <vector>

using HookedKey = std::pair<DWORD, bool>;
extern std::vector<HookedKey> hookedKeys;

// Installs the recorder on the calling thread; null when the platform refused it.
HHOOK HookKeyboard();
