#include "plugin/HCPollTimer.h"

#include <mmsystem.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// value * numerator / denominator (value >= 0) without the product overflowing: whole
// quotients first, then the remainder's share, which fits while denominator * numerator does.
int64_t Scale(int64_t value, int64_t numerator, int64_t denominator) {
  return value / denominator * numerator + value % denominator * numerator / denominator;
}

}  // namespace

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
  int64_t step = Scale(period, frequency, 1000);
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
    due.QuadPart = -Scale(left, 10000000, frequency);  // relative, in 100 ns units
    if (due.QuadPart == 0) due.QuadPart = -1;
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
      HANDLE objects[2] = {stop, timer};
      return WaitForMultipleObjects(2, objects, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
    }
  }
  int64_t ms = (Scale(left, 2000, frequency) + 1) / 2;  // to the nearest millisecond
  // INFINITE is no deadline: a longer wait stops just short of it.
  if (ms >= INFINITE) ms = INFINITE - 1;
  return WaitForSingleObject(stop, static_cast<DWORD>(ms)) == WAIT_TIMEOUT;
}
