// Synthetic input, the cursor and the screen of the native stand-in, and its
// critical sections. SendInput keeps every call's records; the cursor, the window
// under it and the screen size are what the test said.
#include <windows.h>

#include <cstring>
#include <mutex>
#include <new>

#include "standin/control.h"

namespace {

struct InputState {
  std::mutex lock;
  std::vector<standin::SentInput> sent;
  bool countOnly = false;
  unsigned long long calls = 0;
  unsigned long long records = 0;
  standin::ScreenScript screen;
  std::vector<POINT> cursorMoves;
  std::vector<POINT> windowQueries;
};

InputState& input() {
  static InputState s;
  return s;
}

}  // namespace

UINT WINAPI SendInput(UINT count, LPINPUT inputs, int size) {
  InputState& s = input();
  std::lock_guard<std::mutex> g(s.lock);
  ++s.calls;
  s.records += count;
  if (!s.countOnly) {
    standin::SentInput call;
    call.size = size;
    call.thread = GetCurrentThreadId();
    if (inputs && count) call.records.assign(inputs, inputs + count);
    s.sent.push_back(std::move(call));
  }
  if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return count;
}

BOOL WINAPI SetCursorPos(int x, int y) {
  InputState& s = input();
  std::lock_guard<std::mutex> g(s.lock);
  s.cursorMoves.push_back({x, y});
  s.screen.cursor = {x, y};
  return TRUE;
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
  InputState& s = input();
  std::lock_guard<std::mutex> g(s.lock);
  if (!point || !s.screen.cursorKnown) return FALSE;
  *point = s.screen.cursor;
  return TRUE;
}

HWND WINAPI WindowFromPoint(POINT point) {
  InputState& s = input();
  std::lock_guard<std::mutex> g(s.lock);
  s.windowQueries.push_back(point);
  return s.screen.windowAtCursor;
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  InputState& s = input();
  std::lock_guard<std::mutex> g(s.lock);
  if (!rect || !window || window != s.screen.windowAtCursor || !s.screen.rectKnown) return FALSE;
  *rect = s.screen.windowRect;
  return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
  InputState& s = input();
  std::lock_guard<std::mutex> g(s.lock);
  if (index == SM_CXSCREEN) return s.screen.width;
  if (index == SM_CYSCREEN) return s.screen.height;
  return 0;
}

// ---- Critical sections: a recursive mutex built inside the caller's record.

static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION), "room for the mutex");
static_assert(alignof(std::recursive_mutex) <= alignof(CRITICAL_SECTION), "alignment of the mutex");

static std::recursive_mutex* MutexOf(LPCRITICAL_SECTION section) {
  return std::launder(reinterpret_cast<std::recursive_mutex*>(section->opaque));
}

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) { new (section->opaque) std::recursive_mutex; }
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) { MutexOf(section)->~recursive_mutex(); }
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) { MutexOf(section)->lock(); }
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) { MutexOf(section)->unlock(); }

namespace standin {

void ResetInput() {
  InputState& s = input();
  std::lock_guard<std::mutex> g(s.lock);
  s.sent.clear();
  s.countOnly = false;
  s.calls = s.records = 0;
  s.screen = ScreenScript();
  s.cursorMoves.clear();
  s.windowQueries.clear();
}

std::vector<SentInput> TakeSentInput() {
  InputState& s = input();
  std::lock_guard<std::mutex> g(s.lock);
  std::vector<SentInput> out;
  out.swap(s.sent);
  return out;
}

void CountSentInputOnly(bool countOnly) {
  InputState& s = input();
  std::lock_guard<std::mutex> g(s.lock);
  s.countOnly = countOnly;
}

unsigned long long SentInputCalls() {
  InputState& s = input();
  std::lock_guard<std::mutex> g(s.lock);
  return s.calls;
}

unsigned long long SentInputRecords() {
  InputState& s = input();
  std::lock_guard<std::mutex> g(s.lock);
  return s.records;
}

void SetScreen(const ScreenScript& screen) {
  InputState& s = input();
  std::lock_guard<std::mutex> g(s.lock);
  s.screen = screen;
}

std::vector<POINT> TakeCursorMoves() {
  InputState& s = input();
  std::lock_guard<std::mutex> g(s.lock);
  std::vector<POINT> out;
  out.swap(s.cursorMoves);
  return out;
}

std::vector<POINT> TakeWindowQueries() {
  InputState& s = input();
  std::lock_guard<std::mutex> g(s.lock);
  std::vector<POINT> out;
  out.swap(s.windowQueries);
  return out;
}

}  // namespace standin
