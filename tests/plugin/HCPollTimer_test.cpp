// The polling thread's schedule against the platform's timers and waits.
#include <gtest/gtest.h>

#include "plugin/HCPollTimer.h"
#include "support/PollTimerEvents.h"

#include <atomic>
#include <thread>

namespace {

double CounterMs() {
  LARGE_INTEGER f, now;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

DWORD WINAPI SetLater(LPVOID event) {
  Sleep(20);
  SetEvent(static_cast<HANDLE>(event));
  return 0;
}

class PollTimer : public ::testing::Test, protected PollTimerEvents {
 protected:
  void SetUp() override { ASSERT_TRUE(MakeEvents()); }
  void TearDown() override { CloseEvents(); }
};

TEST_F(PollTimer, DeadlinesComeWhileNotStopped) {
  HCPollTimer timer;
  timer.Open();
  EXPECT_TRUE(timer.HighResolution() || timer.RaisedResolution());
  for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(timer.WaitNext(stop, 10), 1) << pass;
}

TEST_F(PollTimer, StopEndsAWaitOfAnyLength) {
  HCPollTimer timer;
  timer.Open();
  SetEvent(stop);
  // An hour's period: the wait must not run its course.
  EXPECT_EQ(timer.WaitNext(stop, 3600 * 1000), 0);
  EXPECT_EQ(timer.WaitNext(stop, 10), 0);
}

TEST_F(PollTimer, StopFromAnotherThreadWakesTheWait) {
  HCPollTimer timer;
  timer.Open();
  HANDLE setter = CreateThread(nullptr, 0, SetLater, stop, 0, nullptr);
  ASSERT_NE(setter, nullptr);
  EXPECT_EQ(timer.WaitNext(stop, 3600 * 1000), 0);
  WaitForSingleObject(setter, INFINITE);
  CloseHandle(setter);
}

TEST_F(PollTimer, UnusableStopEventEndsTheSchedule) {
  HCPollTimer timer;
  timer.Open();
  HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CloseHandle(closed);
  EXPECT_EQ(timer.WaitNext(closed, 10), 0);
}

// The timer woken by changes too.
class PollTimerWake : public PollTimer {};

// A change ends a wait whose deadline is an hour away.
TEST_F(PollTimerWake, AChangeWakesAPassBeforeTheDeadline) {
  HCPollTimer timer;
  OpenWoken(timer);
  HANDLE setter = CreateThread(nullptr, 0, SetLater, change, 0, nullptr);
  ASSERT_NE(setter, nullptr);
  EXPECT_EQ(timer.WaitNext(stop, 3600 * 1000), 1);
  WaitForSingleObject(setter, INFINITE);
  CloseHandle(setter);
  SetEvent(stop);
  EXPECT_EQ(timer.WaitNext(stop, 3600 * 1000), 0);
}

// A pass woken between deadlines leaves the next deadline where it was.
TEST_F(PollTimerWake, TimedPassesKeepTheirGrid) {
  const DWORD period = 200;
  HCPollTimer timer;
  OpenWoken(timer);
  double start = CounterMs();
  Sleep(period * 3 / 4);
  SetEvent(change);
  EXPECT_EQ(timer.WaitNext(stop, period), 1);  // woken, about 150 ms in
  double woken = CounterMs();
  EXPECT_EQ(timer.WaitNext(stop, period), 1);  // the deadline at 200, not 200 after the woken pass
  double timed = CounterMs();
  EXPECT_LT(woken - start, period) << "the change woke the pass";
  EXPECT_LT(timed - woken, period * 3 / 4.0) << "the grid held";
}

// A shorter period asked after a woken pass (a stick begins to move the cursor at a
// long polling time) counts from that pass, not from the grid's next deadline.
TEST_F(PollTimerWake, AShorterPeriodAfterAWokenPassCountsFromIt) {
  const DWORD period = 400, shorter = 8;
  HCPollTimer timer;
  timer.Open();
  timer.WakeOn(change);
  Sleep(50);
  SetEvent(change);
  EXPECT_EQ(timer.WaitNext(stop, period), 1);  // woken, about 50 ms in
  double woken = CounterMs();
  EXPECT_EQ(timer.WaitNext(stop, shorter), 1);
  double next = CounterMs();
  EXPECT_LT(next - woken, period / 4.0) << "not at the grid's deadline, 350 ms on";
}

// A change signalled without pause wakes at most one pass a millisecond.
TEST_F(PollTimerWake, WokenPassesAreAtMostOneAMillisecond) {
  HCPollTimer timer;
  OpenWoken(timer);
  std::atomic<bool> done{false};
  std::thread jitter([&] {
    while (!done) {
      SetEvent(change);
      std::this_thread::yield();
    }
  });
  double start = CounterMs();
  int passes = 0;
  while (CounterMs() - start < 200) {
    ASSERT_EQ(timer.WaitNext(stop, 100), 1);
    ++passes;
  }
  double elapsed = CounterMs() - start;
  done = true;
  jitter.join();
  // Woken ones at most one a millisecond, and the timed ones every 100 ms beside them.
  EXPECT_LE(passes, elapsed / (kMinWakeGapUs / 1000.0) + elapsed / 100 + 3) << elapsed << " ms";
  EXPECT_GT(passes, 3) << "the changes woke passes";
}

}  // namespace
