// Which timer the schedule takes, and that it gives back what it raised.
#include <gtest/gtest.h>
#include <standin/control.h>

#include "plugin/HCPollTimer.h"

namespace {

class PollTimerChoice : public ::testing::Test {
 protected:
  void SetUp() override { standin::Reset(); }
  void TearDown() override { standin::Reset(); }
};

TEST_F(PollTimerChoice, HighResolutionTimerWhereOffered) {
  int timers = standin::HighResolutionTimersCreated();
  int objects = standin::OpenKernelObjectCount();
  {
    HCPollTimer timer;
    timer.Open();
    EXPECT_EQ(timer.HighResolution(), 1);
    EXPECT_EQ(timer.RaisedResolution(), 0);
    EXPECT_EQ(standin::HighResolutionTimersCreated(), timers + 1);
    EXPECT_EQ(standin::TimerPeriodsRaised(), 0);
  }
  EXPECT_EQ(standin::OpenKernelObjectCount(), objects);
}

TEST_F(PollTimerChoice, RaisedResolutionElseAndRestoredAfter) {
  standin::RefuseHighResolutionTimers(true);
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  {
    HCPollTimer timer;
    timer.Open();
    EXPECT_EQ(timer.HighResolution(), 0);
    EXPECT_EQ(timer.RaisedResolution(), 1);
    EXPECT_EQ(standin::TimerPeriodsRaised(), 1);
    timer.Open();  // a second open raises nothing more
    EXPECT_EQ(standin::TimerPeriodsRaised(), 1);
    EXPECT_EQ(timer.WaitNext(stop, 10), 1);
    SetEvent(stop);
    EXPECT_EQ(timer.WaitNext(stop, 3600 * 1000), 0);
  }
  EXPECT_EQ(standin::TimerPeriodsRaised(), 0);
  CloseHandle(stop);
}

}  // namespace
