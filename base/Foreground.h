// Foreground and focus for a window of this thread while another thread, perhaps of
// another process, owns the foreground: the two input states are joined for the call
// and separated again before returning.
#pragma once
#include <windows.h>

// Non-zero when the window is, or became, the foreground window; 0 for null.
BOOL ForceForeground(HWND window);
// The window that had the focus before, as SetFocus gives it.
HWND ForceFocus(HWND window);
