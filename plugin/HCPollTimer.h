// The polling thread's schedule: one deadline every period, counted from the
// previous deadline rather than from the end of the pass, so the time a pass takes
// does not add up into drift. A stop event ends any wait at once.
#pragma once
#include <windows.h>

#include <cstdint>

class HCPollTimer {
 public:
  HCPollTimer();
  ~HCPollTimer();
  HCPollTimer(const HCPollTimer&) = delete;
  HCPollTimer& operator=(const HCPollTimer&) = delete;

  // Takes the finest timer the system offers: a high-resolution waitable timer,
  // else a raised timer resolution (restored by the destructor). The schedule starts now.
  void Open();
  // Waits for the next deadline, `period` milliseconds after the previous one; 1 when it
  // came, 0 when `stop` was signalled (or cannot be waited on).
  int WaitNext(HANDLE stop, DWORD period);

  // Which way the timer was taken, for tests and measurements.
  int HighResolution() const { return timer != nullptr; }
  int RaisedResolution() const { return raised; }

 private:
  int64_t Now() const;
  int WaitUntilDeadline(HANDLE stop);

  HANDLE timer;
  int raised;
  int64_t frequency;  // counter ticks per second
  int64_t deadline;   // counter value of the next pass
};
