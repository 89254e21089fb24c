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

HCPollTimer::HCPollTimer()
    : wake(nullptr), raised(false), woken(false), frequency(1), deadline(0), lastWake(0) {}

HCPollTimer::~HCPollTimer() {
  // A plain wait would otherwise round up to the system tick of about 15.6 ms.
  if (raised) timeEndPeriod(1);
}

void HCPollTimer::Open() {
  LARGE_INTEGER f;
  if (QueryPerformanceFrequency(&f) && f.QuadPart > 0) frequency = f.QuadPart;
  if (!timer && !raised) {
    // Offered from Windows 10 1803 on; older systems refuse the flag.
    timer.Attach(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS));
    if (!timer) raised = timeBeginPeriod(1) == TIMERR_NOERROR;
  }
  deadline = lastWake = Now();
  woken = false;
}

int64_t HCPollTimer::Now() const {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

int HCPollTimer::WaitNext(HANDLE stop, DWORD period) {
  int64_t step = Scale(period, frequency, 1000);
  if (step <= 0) step = 1;
  if (!woken) {
    deadline += step;
    int64_t now = Now();
    // Deadlines missed by a pass that overran (or a stalled system) are skipped, not made
    // up: the next pass keeps the grid and never follows the last one back to back.
    if (deadline <= now) deadline += ((now - deadline) / step + 1) * step;
  } else if (lastWake + step < deadline) {
    // A shorter period asked after a change's pass (a stick that began to move) counts
    // from that pass, not from the grid's next deadline.
    deadline = lastWake + step;
  }
  woken = false;
  Woken why = WaitUntil(stop, wake, deadline, false);
  if (why == WOKEN_CHANGE) {
    int64_t now = Now();
    int64_t earliest = lastWake + Scale(kMinWakeGapUs, frequency, 1000000);
    if (now < deadline && earliest < deadline) {
      // The pass the change asks for; the deadline after it stays where it was.
      woken = true;
      if (now < earliest) why = WaitUntil(stop, nullptr, earliest, true);
    } else if (now < deadline) {
      // The timed pass comes before the gap is over, and reads the change.
      why = WaitUntil(stop, nullptr, deadline, false);
    }
    // Otherwise the deadline has come too: this pass is the timed one.
  }
  if (why == WOKEN_STOP) return 0;
  if (woken) lastWake = Now();
  return 1;
}

HCPollTimer::Woken HCPollTimer::WaitUntil(HANDLE stop, HANDLE change, int64_t until, bool atLeast) {
  HANDLE objects[3] = {stop, change, nullptr};
  DWORD count = change ? 2 : 1;
  int64_t left = until - Now();
  if (left <= 0) left = 1;
  if (timer) {
    LARGE_INTEGER due;
    due.QuadPart = -Scale(left, 10000000, frequency);  // relative, in 100 ns units
    if (due.QuadPart == 0) due.QuadPart = -1;
    if (SetWaitableTimer(timer.Get(), &due, 0, nullptr, nullptr, FALSE)) {
      objects[count] = timer.Get();
      DWORD got = WaitForMultipleObjects(count + 1, objects, FALSE, INFINITE);
      if (got == WAIT_OBJECT_0 + count) return WOKEN_DUE;
      if (change && got == WAIT_OBJECT_0 + 1) return WOKEN_CHANGE;
      return WOKEN_STOP;
    }
  }
  // To the nearest millisecond; a gap that must not be cut short (a millisecond or so,
  // so the product fits) rounded up.
  int64_t ms = atLeast ? (left * 1000 + frequency - 1) / frequency : (Scale(left, 2000, frequency) + 1) / 2;
  // INFINITE is no deadline: a longer wait stops just short of it.
  if (ms >= INFINITE) ms = INFINITE - 1;
  DWORD got = change ? WaitForMultipleObjects(2, objects, FALSE, static_cast<DWORD>(ms))
                     : WaitForSingleObject(stop, static_cast<DWORD>(ms));
  if (got == WAIT_TIMEOUT) return WOKEN_DUE;
  if (change && got == WAIT_OBJECT_0 + 1) return WOKEN_CHANGE;
  return WOKEN_STOP;
}
