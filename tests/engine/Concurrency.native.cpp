// Passes on one thread while another replaces the table, swaps the dispatch handler
// and reopens the controller: every pass sees whole entries of one table, nothing
// is pressed that is not released, and (under ThreadSanitizer) nothing races.
#include <gtest/gtest.h>
#include <standin/control.h>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>

#include "input/HCJoystick.h"
#include "support/PlatformHooks.h"
#include "vjoy/VirtualControllers.h"

namespace {

// Two tables that differ in every entry's type and key: a pass that read an entry
// half old and half new would send key 'B', which neither table sends.
MappingTable Uniform(int type, int keyCode) {
  MappingTable table;
  std::memset(&table, 0, sizeof table);
  table.pollInterval = 16;
  for (MappingEntry& entry : table.entries) {
    entry.type = type;
    entry.keyCode = keyCode;
    entry.moveAmount = 10;
    entry.rapidFire = 1;
    entry.rapidInterval = 2;
  }
  return table;
}

// What a record says about one output: +1 down, -1 up, keyed by key or button.
int Output(const INPUT& record, int* id) {
  if (record.type == INPUT_KEYBOARD) {
    *id = record.ki.wVk;
    return record.ki.dwFlags & KEYEVENTF_KEYUP ? -1 : 1;
  }
  *id = 0x10000;
  if (record.mi.dwFlags == MOUSEEVENTF_LEFTDOWN) return 1;
  if (record.mi.dwFlags == MOUSEEVENTF_LEFTUP) return -1;
  return 0;
}

TEST(EngineLock, EveryPassSeesOneWholeTableWhileTheHostWrites) {
  PlatformHooks hooks;
  VjReset();
  int pad = VjAddDevice();
  const MappingTable keys = Uniform(ACT_KEY, 'A');
  const MappingTable buttons = Uniform(ACT_MOUSE_LEFT, 'B');
  MappingTable table = keys;
  HCJoystick joystick;
  ASSERT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 1);

  const int kWrites = 3000;
  std::atomic<bool> writing{true};
  std::atomic<int> passes{0};
  std::vector<unsigned long long> passEnds;
  DWORD sampler = 0;

  std::thread polling([&] {
    sampler = GetCurrentThreadId();
    DIJOYSTATE state;
    for (int pass = 0; writing || pass < 1000; ++pass) {
      // Everything down on two passes of three, so presses, repeats and releases all happen.
      VjState s;
      std::memset(&s, 0, sizeof s);
      s.lX = s.lY = 32767;
      if (pass % 3) std::memset(s.rgbButtons, 0x80, sizeof s.rgbButtons);
      VjSetState(pad, &s);
      hooks.AdvanceTime(1);
      joystick.Sample(&table, &state);
      passEnds.push_back(standin::Input().Calls());
      ++passes;
    }
  });
  std::thread host([&] {
    CoInitialize(nullptr);
    while (passes < 10) std::this_thread::yield();  // start once passes are under way
    for (int i = 0; i < kWrites; ++i) {
      joystick.ReplaceTable(table, i % 2 ? keys : buttons);
      joystick.SetDispatchConfiguring(nullptr);
      joystick.SetDispatchNormal();
      if (i % 10 == 0) {
        EXPECT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 1);
      }
    }
    CoUninitialize();
    writing = false;
  });
  host.join();
  polling.join();
  joystick.ReleaseHeldOutputs();

  std::vector<SentInput> calls = hooks.TakeSent();
  ASSERT_FALSE(calls.empty());
  // Each pass's own records come from one table.
  size_t call = 0;
  int mixed = 0;
  for (unsigned long long end : passEnds) {
    int kinds = 0;
    for (; call < end && call < calls.size(); ++call) {
      if (calls[call].thread != sampler) continue;
      for (const INPUT& record : calls[call].records) {
        bool key = record.type == INPUT_KEYBOARD;
        EXPECT_TRUE(key ? record.ki.wVk == 'A' : record.type == INPUT_MOUSE) << "an entry read half old, half new";
        kinds |= key ? 1 : 2;
      }
    }
    mixed += kinds == 3;
  }
  EXPECT_EQ(mixed, 0) << "passes that saw two tables";

  // Over all threads: never more up than down, and nothing left down at the end.
  std::map<int, int> down;
  for (const SentInput& c : calls)
    for (const INPUT& record : c.records) {
      int id = 0;
      int step = Output(record, &id);
      down[id] += step;
      ASSERT_GE(down[id], 0) << "released without a press: " << id;
      ASSERT_LE(down[id], kInputCount) << "pressed twice: " << id;
    }
  for (const auto& [id, count] : down) EXPECT_EQ(count, 0) << "still down: " << id;
  VjDeviceInfo info;
  ASSERT_EQ(VjGetInfo(pad, &info), 1);
  EXPECT_EQ(info.liveObjects, 1);
}

// The host holding the lock keeps a pass from running until it lets go.
TEST(EngineLock, APassWaitsWhileTheHostHoldsTheLock) {
  PlatformHooks hooks;
  VjReset();
  VjAddDevice();
  MappingTable table = Uniform(ACT_KEY, 'A');
  HCJoystick joystick;
  ASSERT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 1);
  std::atomic<bool> done{false};
  joystick.EngineLock().Enter();
  std::thread polling([&] {
    DIJOYSTATE state;
    joystick.Sample(&table, &state);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done);
  joystick.EngineLock().Leave();
  polling.join();
  EXPECT_TRUE(done);
}

// One thread's pass is held up in its SendInput (a hook that does not answer) while
// passes go on elsewhere: theirs are noted behind it, in order, until the sender's
// buffer could no longer take a whole pass and a release after it; then a pass waits
// (reads nothing) instead of dropping input. Once the send goes on, every step goes out.
TEST(Concurrency, PassesWaitWhileTheSendBeforeThemIsHeldUp) {
  PlatformHooks hooks;
  hooks.SetTime(1000);  // a stamp of 0 would mean no press was seen
  VjReset();
  int pad = VjAddDevice();
  MappingTable table = Uniform(ACT_KEY, 'A');
  for (MappingEntry& entry : table.entries) entry.rapidInterval = 0;  // a repeat on every pass
  HCJoystick joystick;
  ASSERT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 1);
  VjState s;
  std::memset(&s, 0, sizeof s);
  s.lX = s.lY = 32767;
  std::memset(s.rgbButtons, 0x80, sizeof s.rgbButtons);
  VjSetState(pad, &s);
  DIJOYSTATE state;
  joystick.Sample(&table, &state);
  const size_t kDown = 32;  // every button: one repeat each per pass
  ASSERT_EQ(hooks.TakeSent().size(), kDown);

  auto reads = [&] {
    VjDeviceInfo info;
    return VjGetInfo(pad, &info) ? info.calls[VJ_GET_STATE] : -1;
  };
  hooks.HoldSends(true);
  int before = reads();
  std::thread stuck([&] {
    DIJOYSTATE own;
    joystick.Sample(&table, &own);
  });
  while (reads() == before) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // inside its first SendInput
  for (int pass = 0; pass < 4; ++pass) joystick.Sample(&table, &state);
  EXPECT_EQ(reads(), before + 3) << "the held-up pass and two more; the others waited";
  hooks.HoldSends(false);
  stuck.join();
  std::vector<SentInput> sent = hooks.TakeSent();
  EXPECT_EQ(sent.size(), 3 * kDown);
  for (const SentInput& call : sent) EXPECT_EQ(call.records.size(), 2u);
  joystick.Sample(&table, &state);
  EXPECT_EQ(reads(), before + 4);
  EXPECT_EQ(hooks.TakeSent().size(), kDown);
  EXPECT_EQ(hooks.CallsUnderLock(), 0u);
}

// A pass goes on while the sender has room for it and a release of everything (two
// steps per entry, and the sticks' motion), not while it has less: with kDown inputs
// repeating, two passes noted while the first send is held up leave exactly that room,
// and a third goes on.
TEST(Concurrency, APassGoesOnWhileThereIsRoomForItAndARelease) {
  PlatformHooks hooks;
  hooks.SetTime(1000);
  VjReset();
  int pad = VjAddDevice();
  MappingTable table = Uniform(ACT_KEY, 'A');
  for (MappingEntry& entry : table.entries) entry.rapidInterval = 0;
  HCJoystick joystick;
  ASSERT_EQ(joystick.OpenController(GetModuleHandleW(nullptr), nullptr), 1);
  const int kRoom = 2 * kInputCount + kStickSteps;  // two steps per entry, and the sticks' motion
  static_assert(kPassRoom == kRoom, "a pass waits for the room it and a release can take");
  const int kDown = (HCInputSender::kMaxSteps - kRoom) / 2;
  for (int button = 0; button < kDown; ++button) VjSetButton(pad, button, 1);
  DIJOYSTATE state;
  joystick.Sample(&table, &state);
  ASSERT_EQ(hooks.TakeSent().size(), size_t(kDown));
  static_assert(HCInputSender::kMaxSteps - 2 * kDown == kRoom, "two passes leave room for one and a release");

  auto reads = [&] {
    VjDeviceInfo info;
    return VjGetInfo(pad, &info) ? info.calls[VJ_GET_STATE] : -1;
  };
  hooks.HoldSends(true);
  int before = reads();
  std::thread stuck([&] {
    DIJOYSTATE own;
    joystick.Sample(&table, &own);
  });
  while (reads() == before) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // inside its first SendInput
  for (int pass = 0; pass < 4; ++pass) joystick.Sample(&table, &state);
  EXPECT_EQ(reads(), before + 4) << "the held-up pass and three more; the fourth waited";
  hooks.HoldSends(false);
  stuck.join();
  EXPECT_EQ(hooks.TakeSent().size(), size_t(4 * kDown));
}

}  // namespace
