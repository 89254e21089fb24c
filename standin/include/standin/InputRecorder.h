// Synthetic input and the cursor as a test sees them: every SendInput call kept with
// its exact records, and scripted answers for the cursor, window and screen queries.
// Shared by the native stand-in, whose platform functions are this, and by the Wine
// lane's test program, whose imports of those functions are pointed here while a test
// needs it. Needs only the platform's record types, so it builds on both lanes.
#pragma once
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

struct SentInput {
  std::vector<INPUT> records;  // exactly the records of one SendInput call
  int size = 0;                // its record size argument
  DWORD thread = 0;            // GetCurrentThreadId of the caller
  int locksHeld = 0;           // critical sections the caller held during the call
};

// Answers of GetSystemMetrics, GetCursorPos, WindowFromPoint and GetWindowRect.
// SetCursorPos moves the cursor that GetCursorPos reports.
struct ScreenScript {
  int width = 1024;
  int height = 768;
  bool cursorKnown = true;
  POINT cursor = {0, 0};
  HWND windowAtCursor = nullptr;
  bool rectKnown = true;
  RECT windowRect = {0, 0, 0, 0};
};

class InputRecorder {
 public:
  // The platform functions, with their results.
  UINT SendInput(UINT count, LPINPUT inputs, int size);
  BOOL SetCursorPos(int x, int y);
  BOOL GetCursorPos(LPPOINT point);
  HWND WindowFromPoint(POINT point);
  BOOL GetWindowRect(HWND window, LPRECT rect);
  int GetSystemMetrics(int index);

  // Nothing sent, the default screen, storing again, sends not held.
  void Reset();
  // How many critical sections the calling thread holds; given by each lane, which
  // sees every EnterCriticalSection and LeaveCriticalSection of the code under test.
  void CountLocksWith(int (*heldByCaller)());
  // SendInput and SetCursorPos calls made while the caller held a critical section
  // (the engine's lock is the only one the product takes).
  unsigned long long CallsUnderLock();
  // While set, SendInput blocks before it records, as a slow low-level hook on
  // another thread makes it.
  void HoldSends(bool hold);
  std::vector<SentInput> TakeSent();  // the calls since the last take, oldest first
  // Count calls and records without keeping them (for benchmarks).
  void CountOnly(bool countOnly);
  unsigned long long Calls();
  unsigned long long Records();
  void SetScreen(const ScreenScript& screen);
  std::vector<POINT> TakeCursorMoves();    // SetCursorPos calls since the last take
  std::vector<POINT> TakeWindowQueries();  // WindowFromPoint calls since the last take
  // SendInput ('I') and SetCursorPos ('C') calls in the order they came, since the last take.
  std::string TakeCallOrder();

 private:
  int CallerLocks();  // the lane's count for the calling thread, 0 without one
  std::mutex lock;
  std::condition_variable released;
  bool holdSends = false;
  std::atomic<int (*)()> locksHeld{nullptr};  // read before this recorder's lock is taken
  unsigned long long underLock = 0;
  std::vector<SentInput> sent;
  bool countOnly = false;
  unsigned long long calls = 0;
  unsigned long long records = 0;
  ScreenScript screen;
  std::vector<POINT> cursorMoves;
  std::vector<POINT> windowQueries;
  std::string callOrder;
};
