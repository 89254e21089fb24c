#include "base/Foreground.h"

namespace {

// `action` on the window with the foreground thread's input joined to the window's
// thread for the call; plainly when it is the same thread or cannot be joined.
template <class R>
R JoinedWithForeground(HWND foreground, HWND window, R(WINAPI* action)(HWND)) {
  DWORD foregroundThread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
  DWORD windowThread = GetWindowThreadProcessId(window, nullptr);
  if (foregroundThread == windowThread || !AttachThreadInput(foregroundThread, windowThread, TRUE))
    return action(window);
  R result = action(window);
  AttachThreadInput(foregroundThread, windowThread, FALSE);
  return result;
}

}  // namespace

BOOL ForceForeground(HWND window) {
  if (!window) return 0;
  HWND foreground = GetForegroundWindow();
  if (foreground == window) return 1;
  return JoinedWithForeground(foreground, window, &SetForegroundWindow);
}

HWND ForceFocus(HWND window) {
  HWND foreground = GetForegroundWindow();
  if (!foreground) return SetFocus(window);
  return JoinedWithForeground(foreground, window, &SetFocus);
}
