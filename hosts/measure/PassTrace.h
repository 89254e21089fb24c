// The path of one press, timed from the measuring program's side without a line of
// tracing in the plug-in: the calls the plug-in makes to the platform (its waits, its
// locks, SendInput, MapVirtualKeyW) and to the controller's device (Poll,
// GetDeviceState), and the fake's SetEvent, are routed through timing wrappers by
// rewriting the modules' import tables and the fake device's method table.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

enum TracePoint {
  TRACE_FAKE_SET_EVENT,   // the fake sets the device's change event
  TRACE_FAKE_WAIT,        // the fake waits inside its own lock (contended)
  TRACE_WAIT,             // the plug-in's WaitForMultipleObjects / WaitForSingleObject
  TRACE_TIMER_SET,        // SetWaitableTimer
  TRACE_LOCK_WAIT,        // EnterCriticalSection that did not return at once
  TRACE_POLL,             // IDirectInputDevice8::Poll
  TRACE_STATE,            // IDirectInputDevice8::GetDeviceState
  TRACE_SCAN_CODE,        // MapVirtualKeyW
  TRACE_SEND,             // SendInput
  TRACE_FLOOR_WAKE,       // the bare thread's wait
  TRACE_FLOOR_SEND,       // the bare thread's SendInput
  TRACE_POINT_COUNT
};

struct TraceRecord {
  int64_t from, until;  // performance counter around the call
  DWORD thread;
  int point;
  DWORD value;  // what a wait returned
};

namespace PassTrace {

// Routes the calls of `plugin` and `fake` through the wrappers; 0 when a table could
// not be rewritten. Until Uninstall, every call is recorded.
int Install(HMODULE plugin, HMODULE fake);
void Uninstall();
void Record(int point, int64_t from, DWORD value = 0);
int64_t Counter();
double TicksPerMs();
// The records of the calls that ended at or after `from`.
std::vector<TraceRecord> Since(int64_t from);
void Clear();

}  // namespace PassTrace
