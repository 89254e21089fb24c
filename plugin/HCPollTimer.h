// The polling thread's schedule: one deadline every period, counted from the
// previous deadline rather than from the end of the pass, so the time a pass takes
// does not add up into drift. A stop event ends any wait at once. A change event, when
// given, wakes a pass between deadlines, at most one every kMinWakeGapUs, and the
// deadlines keep their grid.
#pragma once
#include <windows.h>

#include <cstdint>

#include "base/HCHandle.h"

class HCPollTimer {
 public:
  HCPollTimer();
  ~HCPollTimer();
  HCPollTimer(const HCPollTimer&) = delete;
  HCPollTimer& operator=(const HCPollTimer&) = delete;

  // Takes the finest timer the system offers: a high-resolution waitable timer,
  // else a raised timer resolution (restored by the destructor). The schedule starts now.
  void Open();
  // Wait also for `change` (an auto-reset event; null for none).
  void WakeOn(HANDLE change) { wake = change; }
  // Waits for the next pass: the next deadline, `period` milliseconds after the previous
  // one, or a change before it; 1 when the pass is due, 0 when `stop` was signalled (or
  // cannot be waited on).
  int WaitNext(HANDLE stop, DWORD period);

  // Which way the timer was taken, for tests and measurements.
  int HighResolution() const { return timer ? 1 : 0; }
  int RaisedResolution() const { return raised ? 1 : 0; }

 private:
  enum Woken { WOKEN_STOP, WOKEN_DUE, WOKEN_CHANGE };
  int64_t Now() const;
  // Waits until the counter reaches `until` (rounded up to whole milliseconds where only
  // plain waits are offered, with `atLeast`), or `change` if not null, or `stop`.
  Woken WaitUntil(HANDLE stop, HANDLE change, int64_t until, bool atLeast);

  HCHandle timer;
  HANDLE wake;
  bool raised;
  bool woken;         // the last pass came from a change: its deadline is still ahead
  int64_t frequency;  // counter ticks per second
  int64_t deadline;   // counter value of the next timed pass
  int64_t lastWake;   // counter value when the last pass woken by a change was let go
};

// Passes woken by changes come at least this far apart (a stick that jitters); a timed
// pass does not hold one back.
const int64_t kMinWakeGapUs = 1000;
