// Scripting interface of the native platform stand-in, for tests only.
// Every piece of state here is process-wide, like the platform it stands for;
// Reset() returns it to a freshly booted machine.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "standin/InputRecorder.h"

namespace standin {

void Reset();

// ---- Calls a test makes refuse: each refuses while its refusal is on, as the platform
// refuses it (the error in brackets); Reset() turns every one off.
enum Refusal {
  REFUSE_MOVES,  // MoveFileExW (ERROR_ACCESS_DENIED)
  REFUSE_READS,  // ReadFile outright (ERROR_READ_FAULT)
  REFUSE_FLUSHES,  // FlushFileBuffers (ERROR_IO_DEVICE)
  REFUSE_MODULE_FILE_NAME,  // GetModuleFileNameW
  REFUSE_HEAP_CREATE,  // HeapCreate
  REFUSE_ATOMS,  // GlobalAddAtomW (ERROR_NOT_ENOUGH_MEMORY)
  REFUSE_CREATE_THREAD,  // CreateThread
  REFUSE_CREATE_EVENT,  // CreateEventW (it gives null)
  REFUSE_HIGH_RESOLUTION_TIMERS,  // CreateWaitableTimerExW with CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, as systems before it do
  REFUSAL_COUNT
};
void Refuse(Refusal call, bool on);


// ---- Synthetic input, the cursor and the screen: what SendInput, SetCursorPos and the
// cursor, window and screen queries do. Reset() leaves it alone; its own Reset() clears it.
InputRecorder& Input();
using ::ScreenScript;
using ::SentInput;
inline void ResetInput() { Input().Reset(); }
inline std::vector<SentInput> TakeSentInput() { return Input().TakeSent(); }

// ---- Files: an in-memory volume. Paths are case-insensitive, '\' separated.
// "C:\" and the temporary folder exist after Reset().
void PutFile(const std::wstring& path, const std::vector<unsigned char>& bytes);
bool FileBytes(const std::wstring& path, std::vector<unsigned char>* bytes);
bool FileExists(const std::wstring& path);
std::vector<std::wstring> FilesIn(const std::wstring& folder);  // names with full path
int OpenHandleCount();

// Refuse CreateFileW for paths the predicate accepts, with `error` (ERROR_FILE_EXISTS
// answers as for a name already taken).
void FailCreateWhen(std::function<bool(const std::wstring& path, DWORD access)> predicate,
                    DWORD error = ERROR_ACCESS_DENIED);
// WriteFile transfers at most `bytes` more bytes in all, then comes up short.
// With reportError the short call returns FALSE (ERROR_DISK_FULL), else TRUE
// with the short count. A negative count lifts the limit.
void LimitWrites(long long bytes, bool reportError);
// ReadFile transfers `bytes` more bytes in all; a call that would take it past them
// fails with ERROR_READ_FAULT: a disk that fails part way through a file.
// A negative count lifts the limit.
void FailReadsAfter(long long bytes);
// Every name DeleteFileW was called with since Reset(), whether or not it deleted anything.
std::vector<std::wstring> DeleteRequests();
// ReplaceFileW fails with this error while it is not 0, leaving the files as the
// platform documents for it: ERROR_UNABLE_TO_MOVE_REPLACEMENT removes the replaced file
// and keeps the replacement under its name; any other error changes nothing.
void FailReplaces(DWORD error);
// The file holds bytes written since the last FlushFileBuffers on it: not yet on the disk.
bool FileUnflushed(const std::wstring& path);
// What GetCurrentDirectoryW answers ("C:\\Temp" after Reset()); with `fail` it fails.
void SetCurrentDirectoryText(const std::wstring& directory, bool fail = false);

// ---- Modules
void SetModuleFileName(HMODULE module, const std::wstring& name);

// ---- Heaps
// HeapAlloc/HeapReAlloc fail once `count` more allocations have succeeded; negative lifts it.
void FailHeapAllocsAfter(long count);
int LiveHeapCount();
size_t LiveHeapBlocks(HANDLE heap);

// ---- Global atoms
int AtomCount(const std::wstring& name);  // references GlobalAddAtomW holds for the name

// ---- Windows: text-holding windows answering WM_GETTEXTLENGTH, WM_GETTEXT, WM_SETTEXT.
HWND CreateTextWindow(const std::wstring& text);
void DestroyTextWindow(HWND window);
// PostMessageW to a text window keeps the message here; to any other window it fails.
struct PostedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD thread;  // the poster's GetCurrentThreadId
};
std::vector<PostedMessage> TakePostedMessages();  // oldest first, since the last take

// ---- Keyboard layout: MapVirtualKeyW's scan code for `vk` (MAPVK_VK_TO_VSC and
// MAPVK_VK_TO_VSC_EX) is `scan`, 0 as for a key the layout has no code for; -1 gives
// the US layout's answer back, as Reset() does for every key.
void SetLayoutScanCode(UINT vk, int scan);
// While held, MapVirtualKeyW does not return: a thread kept in its first call, which
// sets up the thread's layout.
void HoldLayout(bool hold);
int HeldInLayout();  // the threads MapVirtualKeyW keeps now

// ---- COM: the CoInitialize count of a thread's apartment (0 for none).
int ApartmentCount(DWORD thread);

// ---- Clock: timeGetTime() returns what the test set.
void SetTime(DWORD milliseconds);
void AdvanceTime(DWORD milliseconds);

// ---- Threads, events and timers: real threads, real time.
// The nth CreateEventW from now (1: the next) gives null, the others an event; 0 lifts it.
void FailNthCreateEvent(int n);
// The same for CreateThread.
void FailNthCreateThread(int n);
// A wait with a timeout on threads alone ends at once if they have not ended, as if the
// timeout had run out: a thread given up on without the time going by.
void EndThreadWaitsAtOnce(bool atOnce);
int LiveThreadCount();    // created and not yet returned from their entry
int ThreadsCreated();     // since the process began
int HighResolutionTimersCreated();
int TimerPeriodsRaised();  // timeBeginPeriod calls not yet matched by timeEndPeriod of the same period
int TimerPeriodsRaisedAt(UINT period);  // those of this period
int OpenKernelObjectCount();  // thread, event and timer handles not yet closed

// What the threads wait on, how long, and what ended each wait; the relative due times
// given to SetWaitableTimer (100 ns units, negative); the events set. Recorded in call
// order from RecordWaits(true), which also clears the records, until RecordWaits(false).
struct WaitRecord {
  DWORD thread;
  std::vector<HANDLE> handles;
  DWORD milliseconds;
  bool ended;
  DWORD result;  // once ended
};
struct TimerRecord {
  DWORD thread;
  HANDLE timer;
  LONGLONG due;
};
void RecordWaits(bool record);
std::vector<WaitRecord> Waits();
std::vector<TimerRecord> TimerSettings();
std::vector<HANDLE> EventsSet();

// QueryPerformanceCounter (10^9 per second) answers `ticks` from now on, and then moves
// only as the waits pass time: a timer that ends a wait moves it to the timer's due
// time, a timeout moves it on by the timeout. -1 gives the real clock back.
void HoldPerformanceCounter(long long ticks);
// A held counter moves on by `ticks`, as a pass that takes that long would see.
void AdvancePerformanceCounter(long long ticks);
// QueryPerformanceCounter calls since Reset(), on any thread.
long long PerformanceCounterReads();

}  // namespace standin
