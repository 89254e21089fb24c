// Synthetic input, the cursor and the screen of the native stand-in: the recorder the
// tests read and script. And the stand-in's critical sections.
#include <windows.h>

#include <mutex>
#include <new>

#include "standin/control.h"

namespace {
// Critical sections the thread holds, counting each recursive entry.
thread_local int sectionsHeld = 0;
int SectionsHeld() { return sectionsHeld; }
}  // namespace

InputRecorder& standin::Input() {
  static InputRecorder recorder;
  static bool counting = (recorder.CountLocksWith(&SectionsHeld), true);
  (void)counting;
  return recorder;
}

UINT WINAPI SendInput(UINT count, LPINPUT inputs, int size) { return standin::Input().SendInput(count, inputs, size); }
BOOL WINAPI SetCursorPos(int x, int y) { return standin::Input().SetCursorPos(x, y); }
BOOL WINAPI GetCursorPos(LPPOINT point) { return standin::Input().GetCursorPos(point); }
HWND WINAPI WindowFromPoint(POINT point) { return standin::Input().WindowFromPoint(point); }
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) { return standin::Input().GetWindowRect(window, rect); }
int WINAPI GetSystemMetrics(int index) { return standin::Input().GetSystemMetrics(index); }

// ---- Critical sections: a recursive mutex built inside the caller's record.

static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION), "room for the mutex");
static_assert(alignof(std::recursive_mutex) <= alignof(CRITICAL_SECTION), "alignment of the mutex");

static std::recursive_mutex* MutexOf(LPCRITICAL_SECTION section) {
  return std::launder(reinterpret_cast<std::recursive_mutex*>(section->opaque));
}

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) { new (section->opaque) std::recursive_mutex; }
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) { MutexOf(section)->~recursive_mutex(); }
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  MutexOf(section)->lock();
  ++sectionsHeld;
}
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  --sectionsHeld;
  MutexOf(section)->unlock();
}
