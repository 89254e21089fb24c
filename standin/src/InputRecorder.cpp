/*
 * Stands in for the input, cursor and window queries of Windows, logging what callers do and
 * answering from a scripted ScreenScript. One mutex guards the logs, counters and script; the
 * lock-count callback is held apart and read without it. Tests set the script, let the code run,
 * then collect each log with a Take method, which also empties it. Sends and cursor moves share
 * one order string, so their interleaving can be checked.
 */
#include "standin/include/standin/InputRecorder.h"

UINT InputRecorder::SendInput(UINT count, LPINPUT inputs, int size) {
  // Asked before the recorder's own mutex is taken, so the callback runs outside it.
  int held = CallerLocks();
  std::unique_lock<std::mutex> g(lock);
  // A held send blocks here before anything is counted or logged. The wait gives up the mutex, so
  // HoldSends and Reset can still get in to release it.
  released.wait(g, [this] { return !holdSends; });
  if (held) ++underLock;
  callOrder += 'I';
  ++calls;
  records += count;
  if (!countOnly) {
    SentInput call;
    call.size = size;
    call.thread = GetCurrentThreadId();
    call.locksHeld = held;
    if (inputs && count) call.records.assign(inputs, inputs + count);
    sent.push_back(std::move(call));
  }
  // Checked after logging, so a rejected call still shows up in the counters and, unless countOnly
  // is set, in sent.
  if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return count;
}

BOOL InputRecorder::SetCursorPos(int x, int y) {
  int held = CallerLocks();
  std::lock_guard<std::mutex> g(lock);
  if (held) ++underLock;
  callOrder += 'C';
  cursorMoves.push_back({x, y});
  screen.cursor = {x, y};
  return TRUE;
}

BOOL InputRecorder::GetCursorPos(LPPOINT point) {
  std::lock_guard<std::mutex> g(lock);
  if (!point || !screen.cursorKnown) return FALSE;
  *point = screen.cursor;
  return TRUE;
}

HWND InputRecorder::WindowFromPoint(POINT point) {
  std::lock_guard<std::mutex> g(lock);
  windowQueries.push_back(point);
  return screen.windowAtCursor;
}

BOOL InputRecorder::GetWindowRect(HWND window, LPRECT rect) {
  std::lock_guard<std::mutex> g(lock);
  if (!rect || !window || window != screen.windowAtCursor || !screen.rectKnown) return FALSE;
  *rect = screen.windowRect;
  return TRUE;
}

int InputRecorder::GetSystemMetrics(int index) {
  std::lock_guard<std::mutex> g(lock);
  if (index == SM_CXSCREEN) return screen.width;
  if (index == SM_CYSCREEN) return screen.height;
  return 0;
}

void InputRecorder::Reset() {
  std::lock_guard<std::mutex> g(lock);
  holdSends = false;
  // Held sends wake once Reset gives up the mutex, so they are recorded in the freshly cleared
  // state. The lock-count callback survives a reset.
  released.notify_all();
  underLock = 0;
  sent.clear();
  countOnly = false;
  calls = records = 0;
  screen = ScreenScript();
  cursorMoves.clear();
  windowQueries.clear();
  callOrder.clear();
}

std::vector<SentInput> InputRecorder::TakeSent() {
  std::lock_guard<std::mutex> g(lock);
  std::vector<SentInput> out;
  out.swap(sent);
  return out;
}

void InputRecorder::CountOnly(bool only) {
  std::lock_guard<std::mutex> g(lock);
  countOnly = only;
}

unsigned long long InputRecorder::Calls() {
  std::lock_guard<std::mutex> g(lock);
  return calls;
}

unsigned long long InputRecorder::Records() {
  std::lock_guard<std::mutex> g(lock);
  return records;
}

void InputRecorder::SetScreen(const ScreenScript& script) {
  std::lock_guard<std::mutex> g(lock);
  screen = script;
}

std::vector<POINT> InputRecorder::TakeCursorMoves() {
  std::lock_guard<std::mutex> g(lock);
  std::vector<POINT> out;
  out.swap(cursorMoves);
  return out;
}

std::vector<POINT> InputRecorder::TakeWindowQueries() {
  std::lock_guard<std::mutex> g(lock);
  std::vector<POINT> out;
  out.swap(windowQueries);
  return out;
}

void InputRecorder::CountLocksWith(int (*heldByCaller)()) { locksHeld.store(heldByCaller); }

int InputRecorder::CallerLocks() {
  int (*heldByCaller)() = locksHeld.load();
  return heldByCaller ? heldByCaller() : 0;
}

unsigned long long InputRecorder::CallsUnderLock() {
  std::lock_guard<std::mutex> g(lock);
  return underLock;
}

void InputRecorder::HoldSends(bool hold) {
  std::lock_guard<std::mutex> g(lock);
  holdSends = hold;
  released.notify_all();
}

std::string InputRecorder::TakeCallOrder() {
  std::lock_guard<std::mutex> g(lock);
  std::string out;
  out.swap(callOrder);
  return out;
}
