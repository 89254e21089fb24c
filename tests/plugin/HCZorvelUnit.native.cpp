// The unit's lifecycle on the stand-in: real polling threads (also run under
// ThreadSanitizer), the virtual controller model behind DirectInput, SendInput
// recorded call by call.
#include <gtest/gtest.h>
#include <standin/control.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <new>
#include <thread>
#include <vector>

#include "input/HCDeviceSearch.h"
#include "plugin/HCZorvelUnit.h"
#include "support/SettingsBytes.h"
#include "vjoy/VirtualControllers.h"

namespace {

HINSTANCE const kModule = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x10000000));
const wchar_t kDllPath[] = L"C:\\plug\\zorvelix.dll";
const wchar_t kCfgPath[] = L"C:\\plug\\zorvelix.cfg";
const int kUnitObjects = 1;  // kernel objects a unit holds for its life: the controller's change event
const int kRunThreads = 2;  // threads a running unit has: the polling thread and the one that looks for controllers

struct Key {
  WORD vk;
  bool up;
  bool operator==(const Key& o) const { return vk == o.vk && up == o.up; }
};

std::ostream& operator<<(std::ostream& out, const Key& k) { return out << (k.up ? "up " : "down ") << k.vk; }

struct HeldSends;

class UnitLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::Reset();
    standin::ResetInput();
    standin::SetTime(1000);
    VjReset();
    standin::SetModuleFileName(kModule, kDllPath);
    ASSERT_TRUE(CreateDirectoryW(L"C:\\plug", nullptr));
    threads = standin::LiveThreadCount();
    objects = standin::OpenKernelObjectCount();
    created = standin::ThreadsCreated();
  }

  void TearDown() override {
    Release();
    EXPECT_EQ(standin::LiveThreadCount(), threads) << "a polling thread outlived its unit";
    EXPECT_EQ(standin::OpenKernelObjectCount(), objects) << "thread, event or timer handles left open";
    EXPECT_EQ(standin::Input().CallsUnderLock(), 0u) << "input was sent while the engine lock was held";
    standin::Reset();
  }

  HCZorvelUnit& Create() {
    unit = static_cast<HCZorvelUnit*>(CreateTarnDll(kModule, 0));
    return *unit;
  }

  void Release() {
    ReleaseTarnDll(unit);
    unit = nullptr;
  }

  int AddPad() { return VjAddDevice(); }

  static int Reads(int device) {
    VjDeviceInfo info;
    return VjGetInfo(device, &info) ? info.calls[VJ_GET_STATE] : -1;
  }

  static bool WaitUntil(const std::function<bool()>& ready) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ready()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // At least `n` more passes (a pass reads the controller before it dispatches, so
  // after n reads the first n - 1 of them have dispatched).
  static bool WaitPasses(int device, int n) {
    int start = Reads(device);
    return WaitUntil([&] { return Reads(device) >= start + n; });
  }

  // Presses and lets go of a button, each seen by a dispatched pass.
  static bool Tap(int device, int button) {
    VjSetButton(device, button, 1);
    if (!WaitPasses(device, 2)) return false;
    VjSetButton(device, button, 0);
    return WaitPasses(device, 2);
  }

  // Key records sent since the last take; with `thread`, checks they came from it.
  std::vector<Key> Keys(DWORD thread = 0) {
    std::vector<Key> keys;
    for (const standin::SentInput& call : standin::TakeSentInput()) {
      if (thread) EXPECT_EQ(call.thread, thread);
      for (const INPUT& in : call.records)
        if (in.type == INPUT_KEYBOARD) keys.push_back({in.ki.wVk, (in.ki.dwFlags & KEYEVENTF_KEYUP) != 0});
    }
    return keys;
  }

  // Presses button 0 and holds it until a dispatched pass has sent Enter down, and
  // nothing else.
  ::testing::AssertionResult HoldEnter(int device);

  // With SendInput held, presses button 0 (Enter): the pass that sends the key down
  // is left inside its SendInput.
  static bool PressIntoAHeldSend(int device) {
    VjSetButton(device, 0, 1);
    if (!WaitPasses(device, 1)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return true;
  }

  // Started, then `hold` holds SendInput and button 0 is pressed: the pass that sends
  // Enter down is left inside its SendInput.
  ::testing::AssertionResult StartIntoAHeldSend(HCZorvelUnit& u, int device, HeldSends& hold);
  // The same, then stopped (Stop gives up on the stuck pass) and started again beside it.
  ::testing::AssertionResult RestartBesideAHeldSend(HCZorvelUnit& u, int device, HeldSends& hold);

  void WriteSettings(HCZorvelInfo& info) { ASSERT_EQ(info.SaveFile(kCfgPath), 1); }

  static VjDeviceInfo Info(int device) {
    VjDeviceInfo info;
    EXPECT_TRUE(VjGetInfo(device, &info));
    return info;
  }

  // While the controller is lost its reads fail before the model counts them; each
  // such pass still makes one Acquire attempt.
  static bool WaitLostPasses(int device, int n) {
    int start = Info(device).calls[VJ_ACQUIRE];
    return WaitUntil([&] { return Info(device).calls[VJ_ACQUIRE] >= start + n; });
  }

  // Collects key records until `count` have come (or five seconds went by).
  std::vector<Key> WaitKeys(size_t count) {
    std::vector<Key> got;
    WaitUntil([&] {
      std::vector<Key> more = Keys();
      got.insert(got.end(), more.begin(), more.end());
      return got.size() >= count;
    });
    return got;
  }

  HCZorvelUnit* unit = nullptr;
  int threads = 0, objects = 0, created = 0;
};

// SendInput blocks while held, as behind a hook that does not answer; let go at the
// latest when this goes.
struct HeldSends {
  ~HeldSends() { Let(); }
  void Hold() { standin::Input().HoldSends(true); }
  void Let() { standin::Input().HoldSends(false); }
};

// Runs `act` on a thread of its own 50 ms from now, while the test's thread is blocked
// in the call under test; joined by Join, at the latest when this goes.
class Soon {
 public:
  explicit Soon(std::function<void()> act)
      : thread([act] {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          act();
        }) {}
  ~Soon() { Join(); }
  void Join() {
    if (thread.joinable()) thread.join();
  }

 private:
  std::thread thread;
};

const Key kEnterDown = {VK_RETURN, false};
const Key kEnterUp = {VK_RETURN, true};

::testing::AssertionResult UnitLifecycle::StartIntoAHeldSend(HCZorvelUnit& u, int device, HeldSends& hold) {
  if (u.Start(nullptr, 0) != 1) return ::testing::AssertionFailure() << "Start failed";
  hold.Hold();
  if (!PressIntoAHeldSend(device)) return ::testing::AssertionFailure() << "the polling thread made no passes";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult UnitLifecycle::RestartBesideAHeldSend(HCZorvelUnit& u, int device, HeldSends& hold) {
  ::testing::AssertionResult started = StartIntoAHeldSend(u, device, hold);
  if (!started) return started;
  if (u.Stop() != 1) return ::testing::AssertionFailure() << "Stop failed";
  if (u.Start(nullptr, 0) != 1) return ::testing::AssertionFailure() << "the second Start failed";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult UnitLifecycle::HoldEnter(int device) {
  VjSetButton(device, 0, 1);
  if (!WaitPasses(device, 2)) return ::testing::AssertionFailure() << "the polling thread made no passes";
  std::vector<Key> keys = Keys();
  if (keys != std::vector<Key>{kEnterDown})
    return ::testing::AssertionFailure() << "sent " << ::testing::PrintToString(keys) << ", not Enter down alone";
  return ::testing::AssertionSuccess();
}

TEST(UnitExports, VersionCheck) {
  struct Case {
    int32_t hostValue;
    const WCHAR* text;
    int expected;
  };
  const Case cases[] = {
      {1, L"1.0.0", 1}, {2, L"1.0.0", 1}, {0, L"1.0.0", 0}, {1, nullptr, 0},
      {1, L"1.0", 0},   {1, L"1.0.0x", 0}, {1, L"1.0.O", 0}, {1, L"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDllLoad(c.hostValue, c.text), c.expected) << c.hostValue;
}

TEST(UnitExports, CreateAndRelease) {
  ReleaseTarnDll(nullptr);  // ignored
  ITarnDll* created = CreateTarnDll(kModule, 12345);
  ASSERT_NE(created, nullptr);
  HCZorvelUnit* unit = static_cast<HCZorvelUnit*>(created);
  EXPECT_EQ(unit->instance, kModule);
  EXPECT_EQ(unit->thread.load(), nullptr);
  EXPECT_EQ(unit->threadId, 0u);
  HCZorvelInfo defaults;
  EXPECT_EQ(std::memcmp(&unit->info.table, &defaults.table, sizeof defaults.table), 0);
  ReleaseTarnDll(created);
}

TEST_F(UnitLifecycle, PathBufferOnTheStandIn) {
  HCZorvelUnit& u = Create();
  struct Case {
    uint32_t capacity;
    const wchar_t* expected;
  };
  // The name is fetched with room for capacity - 1 characters, terminator included.
  const Case cases[] = {{2, L""}, {3, L"C"}, {10, L"C:\\plug\\"}, {40, kDllPath}};
  for (const Case& c : cases) {
    wchar_t text[48];
    for (wchar_t& ch : text) ch = L'#';
    DllBuffer path = {c.capacity, text};
    DllVersion version;
    DllText maker, category;
    EXPECT_EQ(u.GetInfo(&version, &path, &maker, &category), 1);
    EXPECT_STREQ(text, c.expected) << c.capacity;
    EXPECT_EQ(text[c.capacity], L'#') << c.capacity;
  }
}

TEST_F(UnitLifecycle, IconMissingFromTheModule) {
  HCZorvelUnit& u = Create();
  DllIcon icon = {reinterpret_cast<HICON>(static_cast<uintptr_t>(1)), 9};
  EXPECT_EQ(u.GetIcon(&icon), 0);
  EXPECT_EQ(icon.icon, nullptr);
  EXPECT_EQ(icon.reserved, 0);
}

TEST_F(UnitLifecycle, StopOfAUnitNeverStarted) {
  HCZorvelUnit& u = Create();
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(standin::ThreadsCreated(), created);
  EXPECT_TRUE(standin::TakeSentInput().empty());
}

// Start with no controller attached answers 0 as before, with the settings read, but
// the polling thread runs all the same and waits: a controller plugged in later is
// taken by the look once a second and types. The waiting unit is a running one: a
// second Start keeps its thread (and answers 1 once a controller is open), and Stop or
// a release ends it.
TEST_F(UnitLifecycle, StartWithoutControllerWaitsForOne) {
  enum Ending { END_STOP, END_RELEASE, END_SECOND_START };
  const struct {
    const char* name;
    Ending ending;
    bool plugged;  // a controller comes before the end
  } cases[] = {
      {"plugged in, then Stop", END_STOP, true},
      {"plugged in, then released", END_RELEASE, true},
      {"plugged in, then a second Start", END_SECOND_START, true},
      {"never plugged in, Stop", END_STOP, false},
      {"never plugged in, released", END_RELEASE, false},
      {"never plugged in, a second Start", END_SECOND_START, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VjReset();
    int directInputs = VjLiveDirectInputs();
    HCZorvelInfo custom;
    custom.table.pollInterval = 12;
    custom.table.entries[4].keyCode = 'K';
    WriteSettings(custom);
    HCZorvelUnit& u = Create();
    int createdBefore = standin::ThreadsCreated();
    EXPECT_EQ(u.Start(nullptr, 0), 0);
    EXPECT_EQ(std::memcmp(&u.info.table, &custom.table, sizeof custom.table), 0);
    EXPECT_NE(u.thread.load(), nullptr) << "the thread waits";
    EXPECT_EQ(standin::ThreadsCreated(), createdBefore + kRunThreads);
    EXPECT_EQ(standin::LiveThreadCount(), threads + kRunThreads);
    int looks = VjGlobalCalls(VJ_ENUM_DEVICES);
    standin::AdvanceTime(1000);
    EXPECT_TRUE(WaitUntil([&] { return VjGlobalCalls(VJ_ENUM_DEVICES) > looks; })) << "it looks once a second";
    if (c.plugged) {
      int device = AddPad();
      standin::AdvanceTime(1000);
      ASSERT_TRUE(WaitPasses(device, 2));
      ASSERT_TRUE(Tap(device, 0));
      EXPECT_EQ(Keys(), (std::vector<Key>{{'K', false}, {'K', true}}));
    }
    if (c.ending == END_SECOND_START) {
      HANDLE running = u.thread.load();
      EXPECT_EQ(u.Start(nullptr, 0), c.plugged ? 1 : 0);
      EXPECT_EQ(u.thread.load(), running);
      EXPECT_EQ(standin::ThreadsCreated(), createdBefore + kRunThreads);
    }
    if (c.ending == END_RELEASE) {
      Release();
    } else {
      EXPECT_EQ(u.Stop(), 1);
      EXPECT_EQ(u.thread.load(), nullptr);
      EXPECT_EQ(standin::LiveThreadCount(), threads);
      Release();
    }
    EXPECT_EQ(standin::LiveThreadCount(), threads) << "the waiting thread ended with its unit";
    EXPECT_EQ(VjLiveDirectInputs(), directInputs);
  }
}

// With DirectInput itself unavailable there is nothing to wait with: no thread.
TEST_F(UnitLifecycle, StartWithoutDirectInputStartsNoThread) {
  VjSetGlobalResult(VJ_CO_CREATE, static_cast<int32_t>(0x80040154u));
  HCZorvelUnit& u = Create();
  EXPECT_EQ(u.Start(nullptr, 0), 0);
  EXPECT_EQ(u.thread.load(), nullptr);
  EXPECT_EQ(standin::ThreadsCreated(), created);
}

// The running unit takes the controller its settings choose: the second of two, whose
// button types while the first one's does not.
TEST_F(UnitLifecycle, TheSettingsChooseTheController) {
  HCZorvelInfo custom;
  custom.table.deviceIndex = 1;
  WriteSettings(custom);
  int first = AddPad();
  int second = AddPad();
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  ASSERT_TRUE(WaitPasses(second, 2));
  VjSetButton(first, 0, 1);
  ASSERT_TRUE(WaitPasses(second, 3));
  VjSetButton(first, 0, 0);
  ASSERT_TRUE(WaitPasses(second, 3));
  EXPECT_TRUE(Keys().empty()) << "the first controller's button";
  ASSERT_TRUE(Tap(second, 0));
  EXPECT_EQ(Keys(), (std::vector<Key>{kEnterDown, kEnterUp}));
  EXPECT_EQ(Info(first).liveObjects, 0);
  EXPECT_EQ(u.Stop(), 1);
}

// At Start a file whose extension block is damaged still gives its twenty entries;
// the extension takes its defaults, whatever the live table held there.
TEST_F(UnitLifecycle, StartTakesTheTwentyOfAFileWithADamagedBlock) {
  HCZorvelInfo custom;
  custom.table.pollInterval = 25;
  custom.table.entries[4].keyCode = 'Q';
  custom.table.entries[33].type = ACT_MOUSE_LEFT;
  std::vector<unsigned char> bytes = SavedBytes(custom.table);
  bytes[kSettingsFileSize + 16 + 5] ^= 0x40;  // a body byte: the CRC no longer matches
  standin::PutFile(kCfgPath, bytes);
  HCZorvelUnit& u = Create();
  u.info.table.entries[40].type = ACT_WHEEL_UP;
  u.info.table.sticks[1].deadZone = 1;
  EXPECT_EQ(u.Start(nullptr, 0), 0);  // no controller
  HCZorvelInfo expected;
  std::memcpy(&expected.table, &custom.table, kSettingsTableSize);
  EXPECT_EQ(std::memcmp(&u.info.table, &expected.table, sizeof expected.table), 0);
  EXPECT_EQ(u.Stop(), 1);
}

TEST_F(UnitLifecycle, NoSettingsPathStillStartsAndSaveWritesNothing) {
  int device = AddPad();
  HCZorvelUnit& u = Create();
  standin::SetModuleFileName(kModule, L"C:\\plug\\zorvelix");  // no extension to replace
  EXPECT_EQ(u.Start(nullptr, 0), 1);
  EXPECT_TRUE(WaitPasses(device, 2));
  EXPECT_EQ(u.Save(), 0) << "nothing holds the table";
  EXPECT_TRUE(standin::FilesIn(L"C:\\plug").empty());
  EXPECT_EQ(u.Stop(), 1);
}

TEST_F(UnitLifecycle, PollingThreadSendsWhatTheControllerDoes) {
  int device = AddPad();
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  EXPECT_EQ(standin::ThreadsCreated(), created + kRunThreads);
  DWORD polling = u.threadId;
  EXPECT_NE(polling, 0u);
  EXPECT_NE(polling, GetCurrentThreadId());
  ASSERT_TRUE(Tap(device, 0));
  EXPECT_EQ(Keys(polling), (std::vector<Key>{kEnterDown, kEnterUp}));
  EXPECT_EQ(u.Stop(), 1);
}

TEST_F(UnitLifecycle, StopEndsTheThreadBeforeItReturnsAndReleasesHeldKeys) {
  int device = AddPad();
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  ASSERT_TRUE(HoldEnter(device));
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(standin::LiveThreadCount(), threads);
  EXPECT_EQ(u.thread.load(), nullptr);
  EXPECT_EQ(u.threadId, 0u);
  // Sent by the caller once the thread has ended: a hook of the caller's thread sees it.
  EXPECT_EQ(Keys(GetCurrentThreadId()), std::vector<Key>{kEnterUp});
  EXPECT_EQ(standin::OpenKernelObjectCount(), objects + kUnitObjects);
  int reads = Reads(device);
  VjSetButton(device, 0, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Reads(device), reads);
  EXPECT_TRUE(Keys().empty());
}

TEST_F(UnitLifecycle, StopIsImmediateWhateverThePollingTime) {
  // Far beyond Stop's 5000 ms bound: only a stop that ends the wait can join the thread.
  HCZorvelInfo slow;
  slow.table.pollInterval = 600000;
  WriteSettings(slow);
  int device = AddPad();
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  ASSERT_TRUE(WaitPasses(device, 1));
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(standin::LiveThreadCount(), threads);
  EXPECT_EQ(u.info.table.pollInterval, 600000) << "the table keeps the value it has";
}

TEST_F(UnitLifecycle, PollIntervalIsClampedWhereTheLoopUsesIt) {
  const int32_t cases[][2] = {{INT32_MIN, 10}, {-5, 10}, {0, 10}, {9, 10}, {10, 10},  {16, 16},
                              {55, 55},        {100, 100}, {101, 100}, {600000, 100}, {INT32_MAX, 100}};
  for (const auto& c : cases) EXPECT_EQ(HCZorvelUnit::ClampedInterval(c[0]), static_cast<DWORD>(c[1])) << c[0];

  // A file's 0 would otherwise let the loop run without pause.
  HCZorvelInfo fast;
  fast.table.pollInterval = 0;
  WriteSettings(fast);
  int device = AddPad();
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  ASSERT_TRUE(WaitPasses(device, 1));
  int before = Reads(device);
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int passes = Reads(device) - before;
  long long elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(u.Stop(), 1);
  // Passes of at least 10 ms; a loop without pause would make thousands.
  EXPECT_LE(passes, elapsed / 10 + 2) << elapsed << " ms";
  EXPECT_EQ(u.info.table.pollInterval, 0);
}

TEST_F(UnitLifecycle, SecondStartKeepsTheThreadRereadsTheFileAndReopens) {
  int device = AddPad();
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  HANDLE first = u.thread.load();
  ASSERT_TRUE(HoldEnter(device));

  HCZorvelInfo custom;
  custom.table.entries[4].keyCode = 'A';
  WriteSettings(custom);
  EXPECT_EQ(u.Start(nullptr, 0), 1);
  EXPECT_EQ(u.thread.load(), first);
  EXPECT_EQ(standin::ThreadsCreated(), created + kRunThreads);
  EXPECT_EQ(u.info.table.entries[4].keyCode, 'A');
  VjDeviceInfo info;
  VjGetInfo(device, &info);
  EXPECT_EQ(info.calls[VJ_CREATE], 2);
  EXPECT_EQ(info.liveObjects, 1) << "the new connection replaced the old one";
  // The key held under the old table is released; the button, still down, gives
  // nothing until it is released and pressed again.
  EXPECT_EQ(Keys(), std::vector<Key>{kEnterUp});
  ASSERT_TRUE(WaitPasses(device, 3));
  VjSetButton(device, 0, 0);
  ASSERT_TRUE(WaitPasses(device, 3));
  EXPECT_TRUE(Keys().empty());
  ASSERT_TRUE(Tap(device, 0));
  EXPECT_EQ(Keys(), (std::vector<Key>{{'A', false}, {'A', true}}));
  EXPECT_EQ(u.Stop(), 1);
}

// Without a settings file the table stays, but a start while running still lets go of
// what is held and ignores the inputs down, as with a file.
TEST_F(UnitLifecycle, SecondStartWithoutASettingsFileLetsGoOfWhatIsHeld) {
  int device = AddPad();
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  ASSERT_TRUE(HoldEnter(device));
  EXPECT_FALSE(standin::FileExists(kCfgPath));
  EXPECT_EQ(u.Start(nullptr, 0), 1);
  EXPECT_EQ(Keys(), std::vector<Key>{kEnterUp});
  ASSERT_TRUE(WaitPasses(device, 3));
  VjSetButton(device, 0, 0);
  ASSERT_TRUE(WaitPasses(device, 3));
  EXPECT_TRUE(Keys().empty());
  ASSERT_TRUE(Tap(device, 0));
  EXPECT_EQ(Keys(), (std::vector<Key>{kEnterDown, kEnterUp}));
  EXPECT_EQ(u.Stop(), 1);
}

TEST_F(UnitLifecycle, RestartRunsANewThreadAndIgnoresAnInputHeldAcrossIt) {
  int device = AddPad();
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  VjSetButton(device, 0, 1);
  ASSERT_TRUE(WaitPasses(device, 2));
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(Keys(), (std::vector<Key>{kEnterDown, kEnterUp}));

  ASSERT_EQ(u.Start(nullptr, 0), 1);
  EXPECT_EQ(standin::ThreadsCreated(), created + 2 * kRunThreads);
  ASSERT_TRUE(WaitPasses(device, 3));
  VjSetButton(device, 0, 0);  // its release included
  ASSERT_TRUE(WaitPasses(device, 3));
  EXPECT_TRUE(Keys().empty());
  ASSERT_TRUE(HoldEnter(device));
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(Keys(), std::vector<Key>{kEnterUp});
}

TEST_F(UnitLifecycle, ReleaseWithoutStopJoinsTheThreadAndReleasesHeldKeys) {
  int device = AddPad();
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  ASSERT_TRUE(HoldEnter(device));
  Release();
  EXPECT_EQ(standin::LiveThreadCount(), threads);
  EXPECT_EQ(Keys(GetCurrentThreadId()), std::vector<Key>{kEnterUp});
  VjDeviceInfo info;
  VjGetInfo(device, &info);
  EXPECT_EQ(info.liveObjects, 0);
}

// Destroy without the free flag, as a host's explicit destructor call makes it: the
// unit ends as a release ends it, and its memory (here not the heap's) stays the
// caller's; the answer is the unit's address either way.
TEST_F(UnitLifecycle, DestroyWithoutTheFreeFlagEndsTheUnitInPlace) {
  int device = AddPad();
  alignas(HCZorvelUnit) static unsigned char place[sizeof(HCZorvelUnit)];
  std::memset(place, 0x5C, sizeof place);
  HCZorvelUnit* u = new (place) HCZorvelUnit(kModule);
  ASSERT_EQ(u->Start(nullptr, 0), 1);
  ASSERT_TRUE(HoldEnter(device));
  EXPECT_EQ(u->Destroy(0), static_cast<void*>(place));
  EXPECT_EQ(standin::LiveThreadCount(), threads);
  EXPECT_EQ(Keys(GetCurrentThreadId()), std::vector<Key>{kEnterUp});
  VjDeviceInfo info;
  VjGetInfo(device, &info);
  EXPECT_EQ(info.liveObjects, 0);
}

// The last resort: a pass that cannot end (here its SendInput waits, as behind a
// low-level hook of a thread that does not answer) outlasts Stop's 5000 ms wait. Stop
// returns without blocking, the unit keeps the thread, and releasing the unit waits
// for it; the thread lets go of the held key itself on its way out.
TEST_F(UnitLifecycle, StopThatGivesUpWaitingLeavesNothingBehind) {
  int device = AddPad();
  HCZorvelUnit& u = Create();
  HeldSends hold;
  ASSERT_TRUE(StartIntoAHeldSend(u, device, hold));
  DWORD polling = u.threadId;
  int reads = Reads(device);
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(u.thread.load(), nullptr);
  EXPECT_EQ(standin::LiveThreadCount(), threads + 1) << "the stuck pass is still under way";
  EXPECT_LE(Reads(device), reads + 1);
  EXPECT_TRUE(Keys().empty());

  Soon letGo([&] { hold.Let(); });
  Release();
  EXPECT_EQ(standin::LiveThreadCount(), threads);
  EXPECT_EQ(Keys(polling), (std::vector<Key>{kEnterDown, kEnterUp}));
}

// Started again while a stopped pass is still stuck in its send: the new thread runs
// at once beside it, Start never waits for the stuck one, and once that one has ended
// the next Start forgets it, its handles closed. Nothing is left down.
TEST_F(UnitLifecycle, AStartAfterAStopThatGaveUpNeitherWaitsNorKeepsWhatEnded) {
  int device = AddPad();
  HCZorvelUnit& u = Create();
  HeldSends hold;
  ASSERT_TRUE(RestartBesideAHeldSend(u, device, hold));
  EXPECT_EQ(standin::LiveThreadCount(), threads + 1 + kRunThreads);
  hold.Let();
  ASSERT_TRUE(WaitUntil([&] { return standin::LiveThreadCount() == threads + kRunThreads; }));
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(standin::LiveThreadCount(), threads);
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(standin::OpenKernelObjectCount(), objects + kUnitObjects);
  EXPECT_EQ(Keys(), (std::vector<Key>{kEnterDown, kEnterUp}));
}

// A release while both run: the stuck thread is still the unit's to wait for.
TEST_F(UnitLifecycle, AReleaseAfterARestartWaitsForTheStuckThreadToo) {
  int device = AddPad();
  HCZorvelUnit& u = Create();
  HeldSends hold;
  ASSERT_TRUE(RestartBesideAHeldSend(u, device, hold));
  EXPECT_EQ(standin::LiveThreadCount(), threads + 1 + kRunThreads);
  Soon letGo([&] { hold.Let(); });
  Release();
  EXPECT_EQ(standin::LiveThreadCount(), threads);
  letGo.Join();
  EXPECT_EQ(Keys(), (std::vector<Key>{kEnterDown, kEnterUp}));
}

// Stopped runs whose threads have not ended (kept here in their first layout query,
// and given up on by Stop at once) are kept, five at most: with five kept, Start
// starts nothing and says so. Once they have ended, Start works again.
TEST_F(UnitLifecycle, FiveStuckRunsAreTheMostStartKeeps) {
  struct HeldLayout {
    HeldLayout() { standin::HoldLayout(true); }
    ~HeldLayout() { Let(); }
    void Let() { standin::HoldLayout(false); }
  } held;
  standin::EndThreadWaitsAtOnce(true);
  AddPad();
  HCZorvelUnit& u = Create();
  for (int stuck = 0; stuck < 5; ++stuck) {
    SCOPED_TRACE(testing::Message() << stuck << " runs stuck before");
    ASSERT_EQ(u.Start(nullptr, 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return standin::HeldInLayout() == stuck + 1; }));
    EXPECT_EQ(u.Stop(), 1);
    EXPECT_EQ(standin::LiveThreadCount(), threads + stuck + 1) << "the stopped thread is still under way";
  }
  int made = standin::ThreadsCreated();
  EXPECT_EQ(u.Start(nullptr, 0), 0);
  EXPECT_EQ(u.thread.load(), nullptr);
  EXPECT_EQ(standin::ThreadsCreated(), made);
  EXPECT_EQ(standin::LiveThreadCount(), threads + 5);
  EXPECT_EQ(u.Stop(), 1);
  held.Let();
  ASSERT_TRUE(WaitUntil([&] { return standin::LiveThreadCount() == threads; }));
  standin::EndThreadWaitsAtOnce(false);
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  EXPECT_EQ(standin::ThreadsCreated(), made + kRunThreads);
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(standin::OpenKernelObjectCount(), objects + kUnitObjects);
}

// A Stop that gives up waiting while the pass still waits for the engine lock (held
// here by another thread): the loop, once through, sends the release itself. The run
// takes over the slot of one stopped in time before it, and not how that one ended.
TEST_F(UnitLifecycle, StopThatGivesUpOnAPassWaitingForTheLock) {
  int device = AddPad();
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  ASSERT_TRUE(WaitPasses(device, 1));
  ASSERT_EQ(u.Stop(), 1);
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  DWORD polling = u.threadId;
  ASSERT_TRUE(HoldEnter(device));

  // The holder takes the lock while the loop waits for its next pass, then Stop's
  // signal is held back until the loop is inside its pass: the loop blocks on the lock.
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    HCLockGuard guard(u.joystick.EngineLock());
    SetEvent(held);
    WaitForSingleObject(letGo, INFINITE);
  });
  WaitForSingleObject(held, INFINITE);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the loop's next pass is under way
  int reads = Reads(device);
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(standin::LiveThreadCount(), threads + 1) << "the stuck pass is still under way";
  EXPECT_EQ(Reads(device), reads);
  EXPECT_TRUE(Keys().empty());

  Soon release([&] { SetEvent(letGo); });
  Release();
  EXPECT_EQ(standin::LiveThreadCount(), threads);
  EXPECT_EQ(Keys(polling), std::vector<Key>{kEnterUp});
  release.Join();
  holder.join();
  CloseHandle(held);
  CloseHandle(letGo);
}

// The polling thread's SendInput is held up (a hook of some thread that does not
// answer). A writer on the host's thread (the release a second Start makes) lets go
// of the held key without waiting for that send: the release is left to the thread
// that is sending, and goes out after the press it follows.
TEST_F(UnitLifecycle, AWriterNeverWaitsForASendUnderWay) {
  int device = AddPad();
  HCZorvelUnit& u = Create();
  HeldSends hold;
  ASSERT_TRUE(StartIntoAHeldSend(u, device, hold));
  DWORD polling = u.threadId;
  std::future<void> writer = std::async(std::launch::async, [&] { u.joystick.IgnoreHeldInputs(); });
  bool returned = writer.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  hold.Let();
  EXPECT_TRUE(returned) << "the writer waited for the polling thread's SendInput";
  writer.get();
  ASSERT_TRUE(WaitPasses(device, 2));
  EXPECT_EQ(Keys(polling), (std::vector<Key>{kEnterDown, kEnterUp}));
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_TRUE(Keys().empty());
}

// The thread, or the event that stops it, cannot be created: Start says so, runs
// nothing and keeps nothing open; once the platform allows it again, Start works.
TEST_F(UnitLifecycle, ThreadThatCannotBeCreated) {
  struct Case {
    const char* what;
    standin::Refusal refusal;
  };
  const Case cases[] = {{"the thread", standin::REFUSE_CREATE_THREAD}, {"its stop event", standin::REFUSE_CREATE_EVENT}};
  AddPad();
  HCZorvelUnit& u = Create();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    standin::Refuse(c.refusal, true);
    EXPECT_EQ(u.Start(nullptr, 0), 0);
    EXPECT_EQ(u.thread.load(), nullptr);
    EXPECT_EQ(standin::ThreadsCreated(), created);
    EXPECT_EQ(standin::OpenKernelObjectCount(), objects + kUnitObjects);
    standin::Refuse(c.refusal, false);
    EXPECT_EQ(u.Start(nullptr, 0), 1);
    EXPECT_NE(u.thread.load(), nullptr);
    EXPECT_EQ(u.Stop(), 1);
    created = standin::ThreadsCreated();
  }
}

TEST_F(UnitLifecycle, ThreadEntryWithoutAUnitOrAThread) {
  EXPECT_EQ(HCZorvelUnit::ThreadProc(nullptr), 0xFFFFFFFFu);
  HCZorvelUnit& u = Create();
  EXPECT_EQ(HCZorvelUnit::ThreadProc(&u), 0xFFFFFFFFu);
}

TEST_F(UnitLifecycle, RaisedTimerResolutionIsRestoredOnStop) {
  standin::Refuse(standin::REFUSE_HIGH_RESOLUTION_TIMERS, true);
  int device = AddPad();
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  ASSERT_TRUE(WaitPasses(device, 2));
  EXPECT_EQ(standin::TimerPeriodsRaised(), 1);
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_EQ(standin::TimerPeriodsRaised(), 0);
}

// Saves while passes write the entries' stamps (rapid fire on every pass): each file
// holds the settings whole. Under ThreadSanitizer this also proves the copy takes the lock.
TEST_F(UnitLifecycle, SavesWhilePassesRunWriteWholeSettings) {
  HCZorvelInfo custom;
  custom.table.pollInterval = 10;
  custom.table.entries[4].rapidFire = 1;
  custom.table.entries[4].rapidInterval = 0;
  WriteSettings(custom);
  int device = AddPad();
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  VjSetButton(device, 0, 1);
  int until = Reads(device) + 20;
  int saves = 0;
  while (Reads(device) < until) {
    ASSERT_EQ(u.Save(), 1);
    ++saves;
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(standin::FileBytes(kCfgPath, &bytes));
    ASSERT_EQ(bytes.size(), kSettingsFileSizeV2);
    // The file's first part with the extension of the table: the block is written whole.
    MappingTable saved = custom.table;
    std::memcpy(&saved, bytes.data() + 16, kSettingsTableSize);
    ASSERT_EQ(bytes, SavedBytes(saved)) << "save " << saves;
    for (int i = 0; i < kFileInputCount; ++i) {
      MappingEntry& e = saved.entries[i];
      if (i != 4) EXPECT_EQ(e.pressStamp | e.releaseStamp | e.fireStamp, 0u) << i;
      e.pressStamp = e.releaseStamp = e.fireStamp = 0;
    }
    ASSERT_EQ(std::memcmp(&saved, &custom.table, sizeof saved), 0) << "save " << saves;
  }
  EXPECT_EQ(u.Stop(), 1);
  EXPECT_GT(saves, 0);
}

TEST_F(UnitLifecycle, SaveWritesTheLiveTable) {
  HCZorvelUnit& u = Create();
  u.info.table.entries[9].type = 5;
  u.info.table.pollInterval = 33;
  EXPECT_EQ(u.Save(), 1);
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(standin::FileBytes(kCfgPath, &bytes));
  EXPECT_EQ(bytes, SavedBytes(u.info.table));
}

const Key kLeftDown = {VK_LEFT, false};
const Key kLeftUp = {VK_LEFT, true};

// The controller goes away while a key is held and comes back as a new device: the key
// goes up after half a second; the unit, still running, looks for a controller once a
// second (and never while connected), takes it back, ignores the button that is down
// then, and answers the next press.
TEST_F(UnitLifecycle, UnpluggedAndPluggedBackTheUnitResumes) {
  int device = AddPad();
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  standin::AdvanceTime(5000);
  ASSERT_TRUE(WaitPasses(device, 3));
  EXPECT_EQ(VjGlobalCalls(VJ_ENUM_DEVICES), 1) << "connected: only Start's enumeration";
  VjSetButton(device, 0, 1);
  EXPECT_EQ(WaitKeys(1), std::vector<Key>{kEnterDown});

  VjUnplug(device);
  ASSERT_TRUE(WaitLostPasses(device, 2));
  EXPECT_TRUE(Keys().empty()) << "a moment's loss releases nothing";
  standin::AdvanceTime(600);
  EXPECT_EQ(WaitKeys(1), std::vector<Key>{kEnterUp});
  EXPECT_EQ(VjGlobalCalls(VJ_ENUM_DEVICES), 1);
  standin::AdvanceTime(500);
  EXPECT_TRUE(WaitUntil([] { return VjGlobalCalls(VJ_ENUM_DEVICES) == 2; })) << "a second lost: it looks";
  ASSERT_TRUE(WaitLostPasses(device, 3));
  EXPECT_EQ(VjGlobalCalls(VJ_ENUM_DEVICES), 2) << "once a second, not once a pass";

  VjReplug(device, 0);  // the button still down
  standin::AdvanceTime(1000);
  EXPECT_TRUE(WaitUntil([&] { return Info(device).calls[VJ_CREATE] == 2; }));
  ASSERT_TRUE(WaitPasses(device, 3));
  EXPECT_EQ(Info(device).liveObjects, 1) << "the dead connection was released";
  EXPECT_EQ(VjGlobalCalls(VJ_ENUM_DEVICES), 3);
  VjSetButton(device, 0, 0);
  ASSERT_TRUE(WaitPasses(device, 3));
  EXPECT_TRUE(Keys().empty()) << "down at the replug: nothing, its release included";
  ASSERT_TRUE(Tap(device, 0));
  EXPECT_EQ(Keys(), (std::vector<Key>{kEnterDown, kEnterUp}));
  standin::AdvanceTime(3000);
  ASSERT_TRUE(WaitPasses(device, 3));
  EXPECT_EQ(VjGlobalCalls(VJ_ENUM_DEVICES), 3);
  EXPECT_EQ(u.Stop(), 1);
}

// A running unit whose controller went away takes one that appears later, with the
// window of the latest Start, which itself found nothing and said so.
TEST_F(UnitLifecycle, AControllerThatAppearsAfterStartIsPickedUp) {
  int first = AddPad();
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  VjUnplug(first);
  ASSERT_TRUE(WaitLostPasses(first, 2));
  HWND host = standin::CreateTextWindow(L"host");
  EXPECT_EQ(u.Start(host, 0), 0);
  EXPECT_NE(u.thread.load(), nullptr) << "the running unit keeps running";
  standin::AdvanceTime(1000);
  ASSERT_TRUE(WaitLostPasses(first, 2));
  int later = AddPad();
  standin::AdvanceTime(1000);
  ASSERT_TRUE(WaitPasses(later, 2));
  EXPECT_EQ(Info(later).window, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(host)));
  EXPECT_EQ(Info(first).liveObjects, 0);
  ASSERT_TRUE(Tap(later, 0));
  EXPECT_EQ(Keys(), (std::vector<Key>{kEnterDown, kEnterUp}));
  EXPECT_EQ(u.Stop(), 1);
  standin::DestroyTextWindow(host);
}

// With notification a change is answered at once, not at the next of the passes 100 ms
// apart; the passes it wakes dispatch as the timed ones do. A device that refuses
// notification, or takes it and stays silent, is served by the timed passes alone.
TEST_F(UnitLifecycle, AChangeIsAnsweredAtOnceByTheSameDispatch) {
  struct Case {
    const char* name;
    int32_t result;  // of SetEventNotification
    int silent;
  };
  const Case cases[] = {{"notified", 0, 0}, {"refused", static_cast<int32_t>(0x80004001u), 0}, {"silent", 0, 1}};
  HCZorvelInfo slow;
  slow.table.pollInterval = 100;
  WriteSettings(slow);
  double took[3] = {};
  for (int i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    VjReset();
    int device = AddPad();
    VjSetResult(device, VJ_NOTIFY, c.result);
    VjSetSilent(device, c.silent);
    HCZorvelUnit& u = Create();
    ASSERT_EQ(u.Start(nullptr, 0), 1);
    ASSERT_TRUE(WaitPasses(device, 1));
    std::vector<Key> got;
    auto start = std::chrono::steady_clock::now();
    const struct {
      int button;
      int32_t x;
    } steps[] = {{1, 32767}, {0, 32767}, {0, 0}, {0, 32767}};
    for (const auto& step : steps) {
      VjSetButton(device, 0, step.button);
      VjSetAxes(device, step.x, 32767);
      std::vector<Key> one = WaitKeys(1);
      got.insert(got.end(), one.begin(), one.end());
    }
    took[i] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(got, (std::vector<Key>{kEnterDown, kEnterUp, kLeftDown, kLeftUp}));
    EXPECT_EQ(Info(device).signals > 0, c.result == 0 && !c.silent);
    EXPECT_EQ(u.Stop(), 1);
    Release();
  }
  EXPECT_LT(took[0] * 4, took[1]) << took[0] << " ms notified, " << took[1] << " ms refused";
  EXPECT_LT(took[0] * 4, took[2]) << took[0] << " ms notified, " << took[2] << " ms silent";
}

}  // namespace

namespace {

// A run stopped as soon as it starts, before its thread has taken its first pass, or
// during it: every run must end within Stop and take its stop event with it.
TEST_F(UnitLifecycle, RunsStoppedAsTheyStartEndWithinStop) {
  AddPad();
  HCZorvelUnit& u = Create();
  for (int run = 0; run < 200; ++run) {
    ASSERT_EQ(u.Start(nullptr, 0), 1) << run;
    if (run % 2) std::this_thread::yield();
    ASSERT_EQ(u.Stop(), 1) << run;
    ASSERT_EQ(standin::LiveThreadCount(), threads) << run;
    ASSERT_EQ(standin::OpenKernelObjectCount(), objects + kUnitObjects) << run;
  }
  EXPECT_EQ(standin::ThreadsCreated(), created + 200 * kRunThreads);
}

// The loop's waits, as the stand-in records them: those of the polling thread only.
std::vector<standin::WaitRecord> WaitsOf(DWORD thread) {
  std::vector<standin::WaitRecord> waits;
  for (const standin::WaitRecord& w : standin::Waits())
    if (w.thread == thread) waits.push_back(w);
  return waits;
}

// The wait lengths the loop asked for, in 100 ns units: the high-resolution timer's due
// times, else the plain waits' timeouts.
std::vector<long long> AskedOf(DWORD thread, bool highResolution) {
  std::vector<long long> lengths;
  if (highResolution) {
    for (const standin::TimerRecord& r : standin::TimerSettings())
      if (r.thread == thread) lengths.push_back(-r.due);
  } else {
    for (const standin::WaitRecord& w : WaitsOf(thread)) lengths.push_back(w.milliseconds * 10000LL);
  }
  return lengths;
}

// Stop does not wait for the polling time to run out: the wait under way ends on the
// event Stop sets, whichever timer the loop has.
TEST_F(UnitLifecycle, StopEndsTheWaitUnderWay) {
  HCZorvelInfo slow;
  slow.table.pollInterval = 100;
  WriteSettings(slow);
  int device = AddPad();
  for (bool highResolution : {true, false}) {
    SCOPED_TRACE(highResolution ? "high-resolution timer" : "raised resolution");
    standin::Refuse(standin::REFUSE_HIGH_RESOLUTION_TIMERS, !highResolution);
    standin::RecordWaits(true);
    HCZorvelUnit& u = Create();
    ASSERT_EQ(u.Start(nullptr, 0), 1);
    DWORD polling = u.threadId;
    ASSERT_TRUE(WaitUntil([&] {
      std::vector<standin::WaitRecord> waits = WaitsOf(polling);
      return !waits.empty() && !waits.back().ended;
    }));
    int reads = Reads(device);
    EXPECT_EQ(u.Stop(), 1);
    EXPECT_EQ(Reads(device), reads) << "a pass after the stop";
    std::vector<standin::WaitRecord> waits = WaitsOf(polling);
    ASSERT_FALSE(waits.empty());
    const standin::WaitRecord& last = waits.back();
    ASSERT_TRUE(last.ended);
    DWORD index = last.result - WAIT_OBJECT_0;
    ASSERT_LT(index, last.handles.size()) << "the wait ran its course";
    std::vector<HANDLE> set = standin::EventsSet();
    EXPECT_NE(std::find(set.begin(), set.end(), last.handles[index]), set.end()) << "ended by what Stop did not set";
    Release();
  }
}

// The period is the table's pollInterval, read on every pass: a change made while the
// unit runs (as the configuration dialog makes it) holds from the next pass on. The
// held performance counter makes every wait exactly one period long.
TEST_F(UnitLifecycle, APollIntervalChangedWhileRunningHoldsFromTheNextPass) {
  HCZorvelInfo custom;
  custom.table.pollInterval = 20;
  WriteSettings(custom);
  AddPad();
  const long long k20 = 20 * 10000, k60 = 60 * 10000;
  for (bool highResolution : {true, false}) {
    SCOPED_TRACE(highResolution ? "high-resolution timer" : "raised resolution");
    standin::Refuse(standin::REFUSE_HIGH_RESOLUTION_TIMERS, !highResolution);
    standin::HoldPerformanceCounter(1000000000000LL);
    standin::RecordWaits(true);
    HCZorvelUnit& u = Create();
    ASSERT_EQ(u.Start(nullptr, 0), 1);
    DWORD polling = u.threadId;
    ASSERT_TRUE(WaitUntil([&] { return AskedOf(polling, highResolution).size() >= 3; }));
    size_t changed;
    {
      HCLockGuard hold(u.joystick.EngineLock());  // between passes
      u.info.table.pollInterval = 60;
      changed = AskedOf(polling, highResolution).size();
    }
    ASSERT_TRUE(WaitUntil([&] { return AskedOf(polling, highResolution).size() >= changed + 3; }));
    EXPECT_EQ(u.Stop(), 1);
    std::vector<long long> asked = AskedOf(polling, highResolution);
    // The wait begun as the change was made may still be the old period; every later one is the new.
    for (size_t i = 0; i < asked.size(); ++i) {
      if (i < changed) EXPECT_EQ(asked[i], k20) << i;
      if (i == changed) EXPECT_TRUE(asked[i] == k20 || asked[i] == k60) << asked[i];
      if (i > changed) EXPECT_EQ(asked[i], k60) << i;
    }
    Release();
    standin::HoldPerformanceCounter(-1);
  }
}

// A stick held still sends no change event: while one moves the cursor, passes come
// every 8 ms whatever the polling time, and back at the polling time once it rests.
TEST_F(UnitLifecycle, AStickMovingTheCursorIsPolledEveryEightMilliseconds) {
  HCZorvelInfo slow;
  slow.table.pollInterval = 100;
  WriteSettings(slow);
  int pad = AddPad();
  const long long k100 = 100 * 10000, k8 = 8 * 10000;
  standin::HoldPerformanceCounter(1000000000000LL);
  standin::RecordWaits(true);
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  DWORD polling = u.threadId;
  auto asked = [&] { return AskedOf(polling, true); };
  auto waitsAfter = [&](size_t from, size_t n) {
    EXPECT_TRUE(WaitUntil([&] { return asked().size() >= from + n; }));
    return asked().size();
  };
  size_t rest = waitsAfter(0, 2);
  {
    HCLockGuard hold(u.joystick.EngineLock());  // between passes
    u.info.table.sticks[0] = {STICK_CURSOR, 150, 800, 10, 1, 0, {0, 0}};
    VjSetAxes(pad, 65535, 32767);
    rest = asked().size();
  }
  size_t pushed = waitsAfter(rest, 4);
  {
    HCLockGuard hold(u.joystick.EngineLock());
    VjSetAxes(pad, 32767, 32767);
    pushed = asked().size();
  }
  size_t back = waitsAfter(pushed, 3);
  EXPECT_EQ(u.Stop(), 1);
  std::vector<long long> lengths = asked();
  // The wait under way at each change may still be the old period; the others are exact.
  for (size_t i = 0; i < back && i < lengths.size(); ++i) {
    if (i == rest || i == pushed) continue;
    EXPECT_EQ(lengths[i], i > rest && i < pushed ? k8 : k100) << i << " of " << rest << ".." << pushed << ".." << back;
  }
  Release();
  standin::HoldPerformanceCounter(-1);
}

// ---- Searches for a controller run off the polling thread.

// Enumerations do not return while one lives (a driver that hangs); let go at the latest when it goes.
struct HeldEnums {
  HeldEnums() { VjHoldEnums(1); }
  ~HeldEnums() { Let(); }
  void Let() { VjHoldEnums(0); }
};

// While a look for the chosen controller hangs inside the enumeration, the passes go on
// and the fallback types.
TEST_F(UnitLifecycle, NoPassWaitsForASearch) {
  int device = AddPad();
  HCZorvelInfo choice;
  choice.table.deviceIndex = 5;
  WriteSettings(choice);
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  HeldEnums held;
  standin::AdvanceTime(kReconnectMs);
  ASSERT_TRUE(WaitUntil([] { return VjEnumsUnderWay() == 1; })) << "a look began";
  ASSERT_TRUE(WaitPasses(device, 5));
  ASSERT_TRUE(Tap(device, 0));
  EXPECT_EQ(Keys(), (std::vector<Key>{kEnterDown, kEnterUp}));
  held.Let();
  EXPECT_EQ(u.Stop(), 1);
}

// A search that does not come back holds up neither Stop nor the release: each waits
// for it a bounded time (here none, the stand-in's thread waits ending at once) and
// leaves it. What it builds once it does come back is let go, and its thread ends.
TEST_F(UnitLifecycle, AStopOrReleaseLeavesASearchThatHangs) {
  for (bool release : {false, true}) {
    SCOPED_TRACE(release ? "released" : "stopped");
    VjReset();
    int fallback = AddPad();
    HCZorvelInfo choice;
    choice.table.deviceIndex = 5;
    WriteSettings(choice);
    HCZorvelUnit& u = Create();
    ASSERT_EQ(u.Start(nullptr, 0), 1);
    HeldEnums held;
    standin::AdvanceTime(kReconnectMs);
    ASSERT_TRUE(WaitUntil([] { return VjEnumsUnderWay() == 1; }));
    int chosen = AddPad();
    VjSetJoystickId(chosen, 5);
    standin::EndThreadWaitsAtOnce(true);
    // Should the unit wait for the search after all, the enumeration ends by itself.
    std::promise<void> ended;
    std::thread letGo([returned = ended.get_future()] {
      returned.wait_for(std::chrono::seconds(3));
      VjHoldEnums(0);
    });
    auto began = std::chrono::steady_clock::now();
    if (release) {
      Release();
    } else {
      EXPECT_EQ(u.Stop(), 1);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
    EXPECT_EQ(VjEnumsUnderWay(), 1) << "the search is still under way";
    ended.set_value();
    standin::EndThreadWaitsAtOnce(false);
    held.Let();
    letGo.join();
    EXPECT_TRUE(WaitUntil([&] { return VjEnumsUnderWay() == 0 && Info(chosen).liveObjects == 0; }))
        << "what the late search built is let go";
    if (!release) {
      EXPECT_EQ(Info(fallback).liveObjects, 1) << "the fallback is still the connection";
      Release();
    }
    EXPECT_TRUE(WaitUntil([&] { return standin::LiveThreadCount() == threads; }));
    EXPECT_TRUE(WaitUntil([&] { return standin::OpenKernelObjectCount() == objects; }));
  }
}

// A device's arrival sends the search at once, whatever the second's timing: a unit
// waiting for a controller takes it without the clock moving. On the chosen controller
// an arrival looks for nothing.
TEST_F(UnitLifecycle, ADeviceArrivalLooksAtOnce) {
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 0);
  int device = AddPad();
  int looks = VjGlobalCalls(VJ_ENUM_DEVICES);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(VjGlobalCalls(VJ_ENUM_DEVICES), looks) << "no look before the second is out";
  u.joystick.search->NoteArrival();
  ASSERT_TRUE(WaitPasses(device, 2)) << "taken at the arrival";
  EXPECT_EQ(VjGlobalCalls(VJ_ENUM_DEVICES), looks + 1);
  ASSERT_TRUE(Tap(device, 0));
  EXPECT_EQ(Keys(), (std::vector<Key>{kEnterDown, kEnterUp}));
  u.joystick.search->NoteArrival();
  ASSERT_TRUE(WaitPasses(device, 3));
  EXPECT_EQ(VjGlobalCalls(VJ_ENUM_DEVICES), looks + 1) << "on the chosen one: nothing to look for";
  // The pad in use fails for less than it takes to count as lost (the clock stands still):
  // an arrival then is likely its own return, and looks for nothing.
  VjUnplug(device);
  ASSERT_TRUE(WaitLostPasses(device, 2));
  u.joystick.search->NoteArrival();
  ASSERT_TRUE(WaitLostPasses(device, 3));
  EXPECT_EQ(VjGlobalCalls(VJ_ENUM_DEVICES), looks + 1) << "a short failure: no look";
  EXPECT_EQ(u.Stop(), 1);
}

// On a fallback (the chosen controller away at the start), the chosen one's arrival
// moves the unit to it at once, the clock standing still.
TEST_F(UnitLifecycle, OnAFallbackAnArrivalLooksForTheChosenOne) {
  HCZorvelInfo custom;
  custom.table.deviceIndex = 1;
  WriteSettings(custom);
  int first = AddPad();
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 1);
  ASSERT_TRUE(WaitPasses(first, 2)) << "the first, while the chosen one is away";
  int looks = VjGlobalCalls(VJ_ENUM_DEVICES);
  int second = AddPad();
  u.joystick.search->NoteArrival();
  ASSERT_TRUE(WaitPasses(second, 2)) << "taken at the arrival";
  EXPECT_EQ(VjGlobalCalls(VJ_ENUM_DEVICES), looks + 1);
  EXPECT_EQ(Info(first).liveObjects, 0);
  EXPECT_EQ(u.Stop(), 1);
}

// An order wakes the search thread at once: the wait its look follows is ended by the
// wake, not by the second running out (which would leave a look up to a second late).
TEST_F(UnitLifecycle, AnOrderWakesTheSearchThread) {
  HCZorvelUnit& u = Create();
  ASSERT_EQ(u.Start(nullptr, 0), 0);
  int device = AddPad();
  DWORD polling = u.threadId;
  standin::RecordWaits(true);
  // The search thread's waits, oldest first.
  auto searchWaits = [&] {
    std::vector<standin::WaitRecord> waits;
    for (const standin::WaitRecord& w : standin::Waits())
      if (w.thread != polling && w.thread != GetCurrentThreadId() && w.handles.size() == 2 &&
          w.milliseconds == kSearchWakeMs)
        waits.push_back(w);
    return waits;
  };
  // Right after one of its seconds ran out, so that the next is a second away.
  size_t ranOut = 0;
  ASSERT_TRUE(WaitUntil([&] {
    std::vector<standin::WaitRecord> waits = searchWaits();
    for (size_t i = 0; i < waits.size(); ++i)
      if (waits[i].ended && waits[i].result == WAIT_TIMEOUT) {
        ranOut = i;
        return true;
      }
    return false;
  }));
  standin::AdvanceTime(kReconnectMs);
  ASSERT_TRUE(WaitPasses(device, 2)) << "taken";
  // Taken without waiting for a second to run out: the order woke the thread (or found it
  // awake), whichever the load made it.
  std::vector<standin::WaitRecord> waits = searchWaits();
  for (size_t i = ranOut + 1; i < waits.size(); ++i)
    EXPECT_FALSE(waits[i].ended && waits[i].result == WAIT_TIMEOUT) << "the look waited for the second " << i;
  standin::RecordWaits(false);
  EXPECT_EQ(u.Stop(), 1);
}

// Where the search thread cannot be made, the polling thread looks itself, once the
// reconnect is due, and takes a controller plugged in after the start.
TEST_F(UnitLifecycle, WithoutASearchThreadThePollingThreadLooks) {
  HCZorvelUnit& u = Create();
  standin::FailNthCreateThread(2);  // the polling thread is made first, then the search's
  ASSERT_EQ(u.Start(nullptr, 0), 0);
  standin::FailNthCreateThread(0);
  EXPECT_EQ(standin::LiveThreadCount(), threads + 1) << "the polling thread alone";
  int device = AddPad();
  standin::AdvanceTime(kReconnectMs);
  EXPECT_TRUE(WaitPasses(device, 2)) << "taken by a look on the polling thread";
  EXPECT_EQ(u.Stop(), 1);
}

// Where an event or the thread cannot be made there is no search (the polling thread
// then looks itself), and nothing made on the way is left open; with them, one runs.
TEST_F(UnitLifecycle, ASearchMissingAnEventOrItsThreadIsNone) {
  HANDLE change = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  const int before = standin::OpenKernelObjectCount();
  struct Case {
    const char* refused;
    int failEvent;  // which CreateEventW fails
    bool failThread;
  } cases[] = {{"the wake event", 1, false}, {"the stop event", 2, false}, {"the thread", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    standin::FailNthCreateEvent(c.failEvent);
    standin::Refuse(standin::REFUSE_CREATE_THREAD, c.failThread);
    EXPECT_EQ(HCDeviceSearch::Start(kModule, change), nullptr);
    EXPECT_EQ(standin::OpenKernelObjectCount(), before);
    EXPECT_EQ(standin::ThreadsCreated(), created);
  }
  {
    HCDXInput input;
    standin::Refuse(standin::REFUSE_CREATE_THREAD, true);
    EXPECT_EQ(input.StartSearches(kModule), 0) << "the connection says it has none";
  }
  standin::FailNthCreateEvent(0);
  standin::Refuse(standin::REFUSE_CREATE_THREAD, false);
  HCDeviceSearch* search = HCDeviceSearch::Start(kModule, change);
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(standin::LiveThreadCount(), threads + 1);
  EXPECT_EQ(search->End(0), 1);
  EXPECT_EQ(standin::OpenKernelObjectCount(), before);
  CloseHandle(change);
}

// A connection going without its searches ended first ends them itself: no thread or
// handle of theirs outlives it.
TEST_F(UnitLifecycle, AConnectionEndsItsSearchesAsItGoes) {
  {
    HCDXInput input;
    ASSERT_EQ(input.StartSearches(kModule), 1);
    EXPECT_EQ(standin::LiveThreadCount(), threads + 1);
  }
  EXPECT_TRUE(WaitUntil([&] { return standin::LiveThreadCount() == threads; }));
  EXPECT_EQ(standin::OpenKernelObjectCount(), objects);
}

// ---- The controller's state, posted to the window given to Start.

struct StatePost {
  WPARAM inUse;
  LPARAM id;
  bool operator==(const StatePost& o) const { return inUse == o.inUse && id == o.id; }
};
std::ostream& operator<<(std::ostream& out, const StatePost& p) {
  return out << "(" << p.inUse << ", " << static_cast<long>(p.id) << ")";
}

// The posts since the last take, each checked for its window and message.
std::vector<StatePost> TakeStatePosts(HWND host) {
  const UINT message = RegisterWindowMessageW(L"ZorvelixControllerState");
  std::vector<StatePost> posts;
  for (const standin::PostedMessage& m : standin::TakePostedMessages()) {
    EXPECT_EQ(m.window, host);
    EXPECT_EQ(m.message, message);
    posts.push_back({m.wParam, m.lParam});
  }
  return posts;
}

// Start without a controller, a plug, an unplug, the same one back, a switch by the
// dialog, a second Start, a Stop: one post right after each Start, one per change, and
// nothing once Stop has returned.
TEST_F(UnitLifecycle, TheHostWindowHearsOfEveryChangeOfController) {
  HWND host = standin::CreateTextWindow(L"host");
  standin::TakePostedMessages();
  HCZorvelUnit& u = Create();
  auto postsUntil = [&](size_t n) {
    std::vector<StatePost> got;
    WaitUntil([&] {
      std::vector<StatePost> more = TakeStatePosts(host);
      got.insert(got.end(), more.begin(), more.end());
      return got.size() >= n;
    });
    return got;
  };
  const StatePost kWaiting = {0, -1};
  ASSERT_EQ(u.Start(host, 0), 0);
  EXPECT_EQ(TakeStatePosts(host), std::vector<StatePost>{kWaiting}) << "right after Start";

  int first = AddPad();
  VjSetJoystickId(first, 0);
  standin::AdvanceTime(kReconnectMs);
  EXPECT_EQ(postsUntil(1), (std::vector<StatePost>{{1, 0}})) << "plugged in";
  ASSERT_TRUE(WaitPasses(first, 3));
  EXPECT_TRUE(TakeStatePosts(host).empty()) << "no change, no post";

  VjUnplug(first);
  ASSERT_TRUE(WaitLostPasses(first, 2));
  EXPECT_TRUE(TakeStatePosts(host).empty()) << "a moment's failure is not a loss";
  standin::AdvanceTime(kLostMs);
  EXPECT_EQ(postsUntil(1), std::vector<StatePost>{kWaiting}) << "lost";
  VjReplug(first, 1);
  EXPECT_EQ(postsUntil(1), (std::vector<StatePost>{{1, 0}})) << "back";

  int second = AddPad();
  VjSetJoystickId(second, 1);
  u.info.table.deviceIndex = 1;  // as the dialog's OK stores it
  EXPECT_EQ(u.joystick.ChooseController(1), 1);
  EXPECT_EQ(postsUntil(1), (std::vector<StatePost>{{1, 1}})) << "switched by the dialog";
  EXPECT_EQ(u.Start(host, 0), 1);
  EXPECT_EQ(TakeStatePosts(host), (std::vector<StatePost>{{1, 1}})) << "a second Start tells again";

  EXPECT_EQ(u.Stop(), 1);
  TakeStatePosts(host);
  VjUnplug(second);
  standin::AdvanceTime(5000);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(TakeStatePosts(host).empty()) << "nothing after Stop";
  standin::DestroyTextWindow(host);
}

// ---- COM: what the unit initialised is undone on the thread that did it, and no
// other thread's count is touched, whichever thread releases the unit.
TEST_F(UnitLifecycle, ComIsUndoneOnlyOnTheThreadThatSetItUp) {
  for (bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere ? "released on another thread" : "released on the creating thread");
    DWORD creator = 0;
    int countAtCreate = 0, countAfter = -1;
    HCZorvelUnit* made = nullptr;
    std::thread maker([&] {
      creator = GetCurrentThreadId();
      made = static_cast<HCZorvelUnit*>(CreateTarnDll(kModule, 0));
      countAtCreate = standin::ApartmentCount(creator);
      if (!elsewhere) {
        ReleaseTarnDll(made);
        countAfter = standin::ApartmentCount(creator);
      }
    });
    maker.join();
    EXPECT_EQ(countAtCreate, 1) << "initialised on the creating thread";
    if (elsewhere) {
      // The releasing thread runs COM of its own, set up by its owner.
      ASSERT_EQ(CoInitialize(nullptr), S_OK);
      ReleaseTarnDll(made);
      EXPECT_EQ(standin::ApartmentCount(GetCurrentThreadId()), 1) << "the releasing thread's COM is left alone";
      CoUninitialize();
    } else {
      EXPECT_EQ(countAfter, 0) << "undone where it was made";
    }
  }
}

}  // namespace
