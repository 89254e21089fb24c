// The platform calls the engine makes, recorded and answered by the test on both
// lanes: the clock (timeGetTime), every SendInput call with its exact records, the
// cursor, window and screen queries (InputRecorder), the joystick functions (answered
// by the virtual controllers, vjoy/), and whether the caller of
// SendInput or SetCursorPos held a critical section. Natively they are the stand-in's. Under Wine the core is linked into the test program, so its calls go
// through the program's own import table: while a PlatformHooks object lives, those
// entries point at a recorder here, and they are restored when it goes.
#pragma once
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "standin/include/standin/InputRecorder.h"

class PlatformHooks {
 public:
  // Nothing recorded yet, the clock at 0, the default screen.
  PlatformHooks();
  ~PlatformHooks();
  PlatformHooks(const PlatformHooks&) = delete;
  PlatformHooks& operator=(const PlatformHooks&) = delete;

  void SetTime(DWORD milliseconds);
  void AdvanceTime(DWORD milliseconds);
  std::vector<SentInput> TakeSent();  // the SendInput calls since the last take, oldest first
  void SetScreen(const ScreenScript& screen);
  std::vector<POINT> TakeCursorMoves();    // SetCursorPos calls since the last take
  std::vector<POINT> TakeWindowQueries();  // WindowFromPoint calls since the last take
  std::string TakeCallOrder();  // 'I' per SendInput, 'C' per SetCursorPos, in order
  // SendInput and SetCursorPos calls whose caller held a critical section.
  unsigned long long CallsUnderLock();
  // While set, SendInput blocks, as behind a slow low-level hook.
  void HoldSends(bool hold);
};

#ifdef _WIN32
// Points this program's imports of dll!name at `replacement` while it lives; the
// platform's own function stays callable through original().
class ImportHook {
 public:
  ImportHook(const char* dll, const char* name, void* replacement);
  ~ImportHook();
  ImportHook(const ImportHook&) = delete;
  ImportHook& operator=(const ImportHook&) = delete;
  void* original() const { return original_; }

 private:
  std::vector<void**> slots_;
  void* original_ = nullptr;
};
#endif

// Expected records, built field by field with every other byte zero.
INPUT KeyRecord(WORD vk, WORD scan, DWORD flags);
INPUT MouseRecord(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0);

// Records compare by their bytes, all 28 of them.
bool operator==(const INPUT& a, const INPUT& b);
inline bool operator!=(const INPUT& a, const INPUT& b) { return !(a == b); }
void PrintTo(const INPUT& record, std::ostream* out);
bool operator==(const POINT& a, const POINT& b);
void PrintTo(const POINT& point, std::ostream* out);

// The records of each call, for comparing a pass's output with a list of calls.
std::vector<std::vector<INPUT>> RecordsOf(const std::vector<SentInput>& calls);
