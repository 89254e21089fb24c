// The polling thread's schedule against the platform's timers and waits.
#include <gtest/gtest.h>

#include "plugin/HCPollTimer.h"

namespace {

DWORD WINAPI SetLater(LPVOID event) {
  Sleep(20);
  SetEvent(static_cast<HANDLE>(event));
  return 0;
}

class PollTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(stop, nullptr);
  }
  void TearDown() override { CloseHandle(stop); }
  HANDLE stop = nullptr;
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

}  // namespace
