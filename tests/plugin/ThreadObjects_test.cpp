// The thread, event, timer and wait calls the polling thread relies on, as the
// platform answers them (the stand-in natively, the real thing under Wine).
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// For SDK headers too old to have the flag.
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// Shared by a test and the thread it starts. The atomics are what the thread writes; the plain
// handle must be set before the thread runs. The object sits on the test's stack, so the thread
// has to end before the test returns.
struct Probe {
  std::atomic<int> ran{0};
  std::atomic<DWORD> seenId{0};
  HANDLE release = nullptr;
};

DWORD WINAPI ProbeEntry(LPVOID parameter) {
  Probe* probe = static_cast<Probe*>(parameter);
  probe->seenId = GetCurrentThreadId();
  // Stored after seenId, so whoever sees ran set can also read the id.
  probe->ran = 1;
  // Keeps the thread alive until the test lets it go, so that it can be observed while running.
  // With no event it ends at once.
  if (probe->release) WaitForSingleObject(probe->release, INFINITE);
  return 42;
}

TEST(ThreadObjects, SuspendedThreadRunsOnlyAfterResume) {
  Probe probe;
  probe.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(probe.release, nullptr);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, ProbeEntry, &probe, CREATE_SUSPENDED, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  // The 20 ms give a thread that wrongly started time to show itself in ran.
  EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
  EXPECT_EQ(probe.ran.load(), 0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  // The code reported for a thread that has not ended. The entry returns 42, which cannot be
  // mistaken for it.
  EXPECT_EQ(code, STILL_ACTIVE);

  // The result is the suspend count before the call: 1 means this one call was enough to let the
  // thread run.
  EXPECT_EQ(ResumeThread(thread), 1u);
  while (!probe.ran) Sleep(1);
  EXPECT_EQ(probe.seenId.load(), id);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  SetEvent(probe.release);
  // The thread reads probe until it ends, so this wait also guards the lifetime of the local.
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  // An ended thread stays signalled.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_TRUE(CloseHandle(probe.release));
}

TEST(ThreadObjects, ManualAndAutomaticResetEvents) {
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // FALSE, TRUE: resets itself, and starts out set.
  HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  ASSERT_NE(manual, nullptr);
  ASSERT_NE(automatic, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(SetEvent(manual));
  // Waited on twice, because a wait leaves a manual-reset event set; only ResetEvent clears it.
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);  // initially set, taken by the wait
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  CloseHandle(manual);
  CloseHandle(automatic);
}

TEST(ThreadObjects, WaitForMultipleGivesTheFirstSignalledObject) {
  HANDLE events[3];
  for (HANDLE& e : events) e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 10), WAIT_TIMEOUT);
  SetEvent(events[2]);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
  SetEvent(events[1]);
  // Events 1 and 2 are both set now, and the lowest index is reported, whichever was set first.
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
  for (HANDLE e : events) CloseHandle(e);
}

TEST(ThreadObjects, RelativeTimerSignalsOnceDue) {
  // Either kind of timer the loop may get: high resolution where offered, else the plain one.
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  // A platform that does not know the flag refuses the first call with null.
  if (!timer) timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  ASSERT_NE(timer, nullptr);
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  LARGE_INTEGER due;
  // Negative means relative to now, in units of 100 ns: 300000 of them are 30 ms.
  due.QuadPart = -300000;  // 30 ms
  ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(WaitForSingleObject(timer, 0), WAIT_TIMEOUT);
  // The order counts: when both are signalled, the stop event at index 0 is the one reported.
  HANDLE objects[2] = {stop, timer};
  EXPECT_EQ(WaitForMultipleObjects(2, objects, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
  // A synchronisation timer is taken by the wait that saw it.
  EXPECT_EQ(WaitForSingleObject(timer, 0), WAIT_TIMEOUT);

  // The stop event wins over a timer far in the future.
  due.QuadPart = -100000000;  // 10 s
  ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
  SetEvent(stop);
  EXPECT_EQ(WaitForMultipleObjects(2, objects, FALSE, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(CancelWaitableTimer(timer));
  CloseHandle(timer);
  CloseHandle(stop);
}

TEST(ThreadObjects, PerformanceCounterMovesForward) {
  LARGE_INTEGER frequency, before, after;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_GT(frequency.QuadPart, 0);
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  Sleep(5);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  // Strictly greater, as 5 ms span many ticks of the counter.
  EXPECT_GT(after.QuadPart, before.QuadPart);
}

TEST(ThreadObjects, UnknownHandleFailsTheWait) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(CloseHandle(event));
  // Nothing may be opened between the close and this wait, as the platform can give the same
  // handle value out again.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
}

}  // namespace
