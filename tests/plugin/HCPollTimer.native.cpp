// Which timer the schedule takes, and that it gives back what it raised.
#include <gtest/gtest.h>
#include <standin/control.h>

#include <vector>

#include "plugin/HCPollTimer.h"
#include "support/PollTimerEvents.h"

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
  standin::Refuse(standin::REFUSE_HIGH_RESOLUTION_TIMERS, true);
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  {
    HCPollTimer timer;
    timer.Open();
    EXPECT_EQ(timer.HighResolution(), 0);
    EXPECT_EQ(timer.RaisedResolution(), 1);
    EXPECT_EQ(standin::TimerPeriodsRaised(), 1);
    EXPECT_EQ(standin::TimerPeriodsRaisedAt(1), 1) << "the finest resolution, 1 ms";
    timer.Open();  // a second open raises nothing more
    EXPECT_EQ(standin::TimerPeriodsRaised(), 1);
    EXPECT_EQ(timer.WaitNext(stop, 10), 1);
    SetEvent(stop);
    EXPECT_EQ(timer.WaitNext(stop, 3600 * 1000), 0);
  }
  EXPECT_EQ(standin::TimerPeriodsRaised(), 0);
  CloseHandle(stop);
}

// The lengths, in 100 ns units, of the waits the schedule asked for since the last call:
// the due times of the high-resolution timer, else the timeouts of the plain waits.
class PollTimerSchedule : public ::testing::TestWithParam<bool>, protected PollTimerEvents {
 protected:
  void SetUp() override {
    standin::Reset();
    standin::Refuse(standin::REFUSE_HIGH_RESOLUTION_TIMERS, !GetParam());
    standin::HoldPerformanceCounter(kStart);
    standin::RecordWaits(true);
    ASSERT_TRUE(MakeEvents());
  }
  void TearDown() override {
    CloseEvents();
    standin::Reset();
  }
  std::vector<long long> Asked() {
    std::vector<long long> lengths;
    if (GetParam()) {
      for (const standin::TimerRecord& r : standin::TimerSettings()) lengths.push_back(-r.due);
    } else {
      for (const standin::WaitRecord& r : standin::Waits()) lengths.push_back(r.milliseconds * 10000LL);
    }
    standin::RecordWaits(true);
    return lengths;
  }

  static const long long kStart = 1000000000000LL;  // any counter value
  static const long long kMs = 1000000;             // counter ticks per millisecond
};

TEST_P(PollTimerSchedule, MissedDeadlinesAreSkippedNotMadeUp) {
  HCPollTimer timer;
  timer.Open();
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);  // deadline 10
  standin::AdvancePerformanceCounter(35 * kMs);  // a pass that overran: now 45
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);  // 20, 30 and 40 are gone: 50
  standin::AdvancePerformanceCounter(10 * kMs);  // a pass that ends on the next deadline, 60
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);  // not at once: 70
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);  // on the grid again: 80
  EXPECT_EQ(Asked(), (std::vector<long long>{100000, 50000, 100000, 100000}));
}

// Long periods convert exactly, and the longest wait stays a wait with an end.
TEST_P(PollTimerSchedule, LongPeriodsConvertExactly) {
  HCPollTimer timer;
  timer.Open();
  SetEvent(stop);
  EXPECT_EQ(timer.WaitNext(stop, 3600 * 1000), 0);
  EXPECT_EQ(timer.WaitNext(stop, 0xFFFFFFFFu), 0);
  long long longest = GetParam() ? (3600 * 1000 + 0xFFFFFFFFLL) * 10000 : 0xFFFFFFFELL * 10000;
  EXPECT_EQ(Asked(), (std::vector<long long>{3600LL * 1000 * 10000, longest}));
  // A wait of exactly 0xFFFFFFFF ms, INFINITE to a plain wait.
  HCPollTimer fresh;
  fresh.Open();
  EXPECT_EQ(fresh.WaitNext(stop, 0xFFFFFFFFu), 0);
  EXPECT_EQ(Asked(), (std::vector<long long>{(GetParam() ? 0xFFFFFFFFLL : 0xFFFFFFFELL) * 10000}));
}

// Stopped while waiting for changes too, past the gap after the open.
TEST_P(PollTimerSchedule, StopEndsAWaitForChanges) {
  HCPollTimer timer;
  OpenWoken(timer);
  standin::AdvancePerformanceCounter(2 * kMs);
  SetEvent(stop);
  EXPECT_EQ(timer.WaitNext(stop, 10), 0);
}

// A period of 0 is the shortest wait there is, pass after pass.
TEST_P(PollTimerSchedule, APeriodOfZeroWaitsTheLeastThereIs) {
  HCPollTimer timer;
  timer.Open();
  for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(timer.WaitNext(stop, 0), 1) << pass;
  long long least = GetParam() ? 1 : 0;  // 100 ns, or a plain wait of 0 ms
  EXPECT_EQ(Asked(), (std::vector<long long>{least, least, least}));
}

// Passes woken by a change, on the counter: the wait a change cuts short leaves its
// deadline in place, a second change within the millisecond waits out the gap, and a
// timed pass just before a change does not hold it back.
TEST_P(PollTimerSchedule, WokenPassesKeepTheGridAndTheGap) {
  HCPollTimer timer;
  OpenWoken(timer);
  SetEvent(change);
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);  // woken at 0, a millisecond after the open: 1
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);  // the deadline at 10 still
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);  // 20
  EXPECT_EQ(Asked(), (std::vector<long long>{100000, 10000, 90000, 100000}));
  SetEvent(change);
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);  // at once after the timed pass at 20
  SetEvent(change);
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);  // then the gap: 21
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);  // and the deadline at 30
  EXPECT_EQ(Asked(), (std::vector<long long>{100000, 100000, 10000, 90000}));
  SetEvent(change);
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);        // at once after the timed pass at 30
  standin::AdvancePerformanceCounter(kMs * 6 / 10);  // a pass of 0.6 ms
  SetEvent(change);
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);  // the gap's last 0.4 ms, a whole one for plain waits
  EXPECT_EQ(Asked(), GetParam() ? (std::vector<long long>{100000, 94000, 4000})
                                : (std::vector<long long>{100000, 90000, 10000}));
}

// The rest of a period after a pass that took part of it: to the nearest millisecond
// where only plain waits are offered, neither cut to the one below nor rounded up.
TEST_P(PollTimerSchedule, ThePeriodsRestIsRoundedToTheNearestMillisecond) {
  struct Case {
    long long pass;               // what the pass took of the 10 ms period
    long long timer, plain;       // the wait asked for, in 100 ns units
  };
  const Case cases[] = {{kMs * 94 / 10, 6000, 10000}, {kMs * 96 / 10, 4000, 0}, {kMs * 5, 50000, 50000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "a pass of " << c.pass << " ticks");
    HCPollTimer timer;
    timer.Open();
    EXPECT_EQ(timer.WaitNext(stop, 10), 1);
    standin::AdvancePerformanceCounter(c.pass);
    EXPECT_EQ(timer.WaitNext(stop, 10), 1);
    EXPECT_EQ(Asked(), (std::vector<long long>{100000, GetParam() ? c.timer : c.plain}));
  }
}

// A change that comes when the gap after the last woken pass ends just on the next
// deadline: that deadline's timed pass reads it, and the one after is a period later.
TEST_P(PollTimerSchedule, AChangeWhoseGapEndsOnTheDeadlineWaitsForTheTimedPass) {
  HCPollTimer timer;
  OpenWoken(timer);  // the gap after the open ends at 1, the first deadline
  SetEvent(change);
  EXPECT_EQ(timer.WaitNext(stop, 1), 1);  // the deadline at 1
  EXPECT_EQ(timer.WaitNext(stop, 1), 1);  // 2, not at once again
  EXPECT_EQ(Asked(), (std::vector<long long>{10000, 10000, 10000}));
}

// A change that comes just on the deadline, after a woken pass: it is that deadline's
// timed pass, with no wait of its own, and the next is a whole period later.
TEST_P(PollTimerSchedule, AChangeJustOnTheDeadlineIsTheTimedPass) {
  HCPollTimer timer;
  OpenWoken(timer);
  SetEvent(change);
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);          // woken, let go at 1
  standin::AdvancePerformanceCounter(9 * kMs);     // a pass that ends on the deadline at 10
  SetEvent(change);
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);  // at once: the pass of 10
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);  // 20
  long long least = GetParam() ? 1 : 0;
  EXPECT_EQ(Asked(), (std::vector<long long>{100000, 10000, least, 100000}));
}

// A change that comes just as the gap after the last woken pass ends is let go at once.
TEST_P(PollTimerSchedule, AChangeJustAsTheGapEndsIsLetGoAtOnce) {
  HCPollTimer timer;
  OpenWoken(timer);
  SetEvent(change);
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);       // woken, let go at 1
  standin::AdvancePerformanceCounter(kMs);      // a pass that ends as the gap does, at 2
  SetEvent(change);
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);  // at 2, with no wait for the gap
  EXPECT_EQ(timer.WaitNext(stop, 10), 1);  // the deadline at 10
  EXPECT_EQ(Asked(), (std::vector<long long>{100000, 10000, 80000, 80000}));
}

INSTANTIATE_TEST_SUITE_P(Timers, PollTimerSchedule, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "HighResolution" : "RaisedResolution";
                         });

}  // namespace
