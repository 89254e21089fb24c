#include "plugin/HCPollTimer.h"

#include <mmsystem.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

HCPollTimer::HCPollTimer() : timer(nullptr), raised(0), frequency(1), deadline(0) {}

HCPollTimer::~HCPollTimer() {
  if (timer) CloseHandle(timer);
  // A plain wait would otherwise round up to the system tick of about 15.6 ms.
  if (raised) timeEndPeriod(1);
}

void HCPollTimer::Open() {
  LARGE_INTEGER f;
  if (QueryPerformanceFrequency(&f) && f.QuadPart > 0) frequency = f.QuadPart;
  if (!timer && !raised) {
    // Offered from Windows 10 1803 on; older systems refuse the flag.
    timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!timer) raised = timeBeginPeriod(1) == TIMERR_NOERROR;
  }
  deadline = Now();
}

int64_t HCPollTimer::Now() const {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

int HCPollTimer::WaitNext(HANDLE stop, DWORD period) {
  int64_t step = static_cast<int64_t>(period) * frequency / 1000;
  if (step <= 0) step = 1;
  deadline += step;
  int64_t now = Now();
  // Deadlines missed by a pass that overran (or a stalled system) are skipped, not made
  // up: the next pass keeps the grid and never follows the last one back to back.
  if (deadline <= now) deadline += ((now - deadline) / step + 1) * step;
  return WaitUntilDeadline(stop);
}

int HCPollTimer::WaitUntilDeadline(HANDLE stop) {
  int64_t left = deadline - Now();
  if (left <= 0) left = 1;
  if (timer) {
    LARGE_INTEGER due;
    due.QuadPart = -(left * 10000000 / frequency);  // relative, in 100 ns units
    if (due.QuadPart == 0) due.QuadPart = -1;
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
      HANDLE objects[2] = {stop, timer};
      return WaitForMultipleObjects(2, objects, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
    }
  }
  DWORD ms = static_cast<DWORD>((left * 1000 + frequency / 2) / frequency);  // to the nearest millisecond
  return WaitForSingleObject(stop, ms) == WAIT_TIMEOUT;
}
