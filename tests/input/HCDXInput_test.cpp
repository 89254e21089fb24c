// Opening the first game controller, step by step, and reading it pass by pass.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <string>

#include "input/HCJoystick.h"
#include "support/ControllerServer.h"
#include "support/JoystickFixture.h"
#include "support/PlatformHooks.h"
#include "vjoy/VirtualControllers.h"

namespace {

const int32_t kNoInterface = static_cast<int32_t>(0x80004002u);
const int32_t kFail = static_cast<int32_t>(0x80004005u);

VjDeviceInfo Info(int device) {
  VjDeviceInfo info;
  EXPECT_EQ(VjGetInfo(device, &info), 1);
  return info;
}

class ControllerOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    VjReset();
    directInputsBefore = VjLiveDirectInputs();
  }
  int Open(HCJoystick& joystick, HWND window = nullptr) {
    return joystick.OpenController(GetModuleHandleW(nullptr), window);
  }

  PlatformHooks hooks;
  int directInputsBefore = 0;
};

TEST_F(ControllerOpen, OpensTheFirstControllerWithEveryStep) {
  int pad = VjAddDevice();
  VjSetRange(pad, -1001, 1000);
  {
    HCJoystick joystick;
    ASSERT_EQ(Open(joystick), 1);
    const DeviceConnection& c = joystick.connection;
    EXPECT_NE(c.directInput.Get(), nullptr);
    EXPECT_NE(c.device.Get(), nullptr);
    EXPECT_EQ(c.caps.dwSize, 44u);
    EXPECT_EQ(c.caps.dwButtons, 32u);
    EXPECT_EQ(c.rangeFound, 1);
    EXPECT_EQ(c.axisMin, -1001);
    EXPECT_EQ(c.axisMax, 1000);
    EXPECT_EQ(c.axisCentre, 0);  // truncated toward zero, not floored to -1
    EXPECT_EQ(joystick.lowThreshold, -500);
    EXPECT_EQ(joystick.highThreshold, 500);

    VjDeviceInfo info = Info(pad);
    for (int op : {VJ_CREATE, VJ_CAPS, VJ_SET_DATA_FORMAT, VJ_ENUM_OBJECTS, VJ_RANGE, VJ_COOPERATIVE, VJ_ACQUIRE})
      EXPECT_EQ(info.calls[op], 1) << "operation " << op;
    EXPECT_EQ(info.calls[VJ_POLL], 0);
    EXPECT_EQ(info.liveObjects, 1);
    EXPECT_EQ(info.acquired, 1);
    EXPECT_EQ(VjLiveDirectInputs(), directInputsBefore + 1);
  }
  // The destructor releases the connection.
  VjDeviceInfo info = Info(pad);
  EXPECT_EQ(info.calls[VJ_UNACQUIRE], 1);
  EXPECT_EQ(info.liveObjects, 0);
  EXPECT_EQ(VjLiveDirectInputs(), directInputsBefore);
}

struct OpenFailure {
  const char* name;
  int globalOp;  // -1: none
  int deviceOp;  // -1: none
  int32_t result;
  int axes;
};

// Every step that can refuse, and what the refusal leaves behind: no device, and only
// a DirectInput object that works, kept to wait for a controller with.
const OpenFailure kOpenFailures[] = {
    {"DirectInput not created", VJ_CO_CREATE, -1, kNoInterface, 2},
    {"DirectInput not initialised", VJ_INITIALIZE, -1, kFail, 2},
    {"enumeration refused", VJ_ENUM_DEVICES, -1, kFail, 2},
    {"the controller cannot be created", -1, VJ_CREATE, kFail, 2},
    {"no capabilities", -1, VJ_CAPS, kFail, 2},
    {"data format refused", -1, VJ_SET_DATA_FORMAT, kFail, 2},
    {"axis enumeration refused", -1, VJ_ENUM_OBJECTS, kFail, 2},
    {"first axis refuses its range", -1, VJ_RANGE, kFail, 2},
    {"no axis at all", -1, -1, 0, 0},
    {"cooperative level refused", -1, VJ_COOPERATIVE, kFail, 2},
    {"acquisition refused", -1, VJ_ACQUIRE, kInputLost, 2},
    {"acquisition answers S_FALSE", -1, VJ_ACQUIRE, 1, 2},
};

TEST_F(ControllerOpen, EveryRefusedStepFailsAndReleasesWhatItMade) {
  for (const OpenFailure& f : kOpenFailures) {
    SCOPED_TRACE(f.name);
    VjReset();
    int pad = VjAddDevice();
    VjSetAxisCount(pad, f.axes);
    if (f.globalOp >= 0) VjSetGlobalResult(f.globalOp, f.result);
    if (f.deviceOp >= 0) VjSetResult(pad, f.deviceOp, f.result);
    bool usable = f.globalOp != VJ_CO_CREATE && f.globalOp != VJ_INITIALIZE;
    {
      HCJoystick joystick;
      EXPECT_EQ(Open(joystick), 0);
      EXPECT_EQ(joystick.connection.directInput.Get(), nullptr);
      EXPECT_EQ(joystick.connection.device.Get(), nullptr);
      EXPECT_EQ(joystick.connection.rangeFound, 0);
      EXPECT_EQ(joystick.CanLook(), usable ? 1 : 0);
      VjDeviceInfo info = Info(pad);
      EXPECT_EQ(info.liveObjects, 0);
      EXPECT_EQ(VjLiveDirectInputs(), directInputsBefore + (usable ? 1 : 0));
      // The range of a later axis is never asked for.
      EXPECT_LE(info.calls[VJ_RANGE], 1);
    }
    EXPECT_EQ(VjLiveDirectInputs(), directInputsBefore) << "released with the joystick";
  }
}

TEST_F(ControllerOpen, NoControllerAttached) {
  {
    HCJoystick joystick;
    EXPECT_EQ(Open(joystick), 0);
    EXPECT_EQ(VjGlobalCalls(VJ_ENUM_DEVICES), 1);
    EXPECT_EQ(VjLiveDirectInputs(), directInputsBefore + 1) << "kept to wait with";
    // A second open that finds nothing keeps one object, the newer.
    EXPECT_EQ(Open(joystick), 0);
    EXPECT_EQ(VjLiveDirectInputs(), directInputsBefore + 1);
  }
  EXPECT_EQ(VjLiveDirectInputs(), directInputsBefore);
}

TEST_F(ControllerOpen, TakesTheFirstControllerThatCanBeCreated) {
  struct Case {
    const char* name;
    int refusedOp;  // refused by the first controller; -1 for none
    int opened;     // which controller ends up open
  };
  const Case cases[] = {
      {"both good: the first", -1, 0},
      {"first cannot be created: the second", VJ_CREATE, 1},
      {"first has no capabilities: the second", VJ_CAPS, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VjReset();
    int first = VjAddDevice();
    int second = VjAddDevice();
    if (c.refusedOp >= 0) VjSetResult(first, c.refusedOp, kFail);
    HCJoystick joystick;
    ASSERT_EQ(Open(joystick), 1);
    EXPECT_EQ(Info(c.opened).liveObjects, 1);
    EXPECT_EQ(Info(1 - c.opened).liveObjects, 0);
    EXPECT_EQ(Info(c.opened).acquired, 1);
    if (c.opened == 0) {
      EXPECT_EQ(Info(second).calls[VJ_CREATE], 0);
    }
  }
}

TEST_F(ControllerOpen, AFailedOpenKeepsThePreviousConnection) {
  int pad = VjAddDevice();
  HCJoystick joystick;
  ASSERT_EQ(Open(joystick), 1);
  IDirectInputDevice8W* device = joystick.connection.device.Get();
  VjSetResult(pad, VJ_ACQUIRE, kFail);
  EXPECT_EQ(Open(joystick), 0);
  EXPECT_EQ(joystick.connection.device.Get(), device);
  EXPECT_EQ(Info(pad).liveObjects, 1);
  EXPECT_EQ(VjLiveDirectInputs(), directInputsBefore + 1);
  DIJOYSTATE state;
  EXPECT_EQ(joystick.ReadState(&state), 1);
}

TEST_F(ControllerOpen, ASecondOpenReplacesTheFirstAndPollsAgain) {
  int pad = VjAddDevice();
  VjSetResult(pad, VJ_POLL, 1);  // DI_NOEFFECT: needs no polling
  HCJoystick joystick;
  ASSERT_EQ(Open(joystick), 1);
  DIJOYSTATE state;
  EXPECT_EQ(joystick.ReadState(&state), 1);
  EXPECT_EQ(joystick.ReadState(&state), 1);
  EXPECT_EQ(Info(pad).calls[VJ_POLL], 1);

  VjSetRange(pad, 0, 255);
  ASSERT_EQ(Open(joystick), 1);
  VjDeviceInfo info = Info(pad);
  EXPECT_EQ(info.liveObjects, 1);
  EXPECT_EQ(info.calls[VJ_UNACQUIRE], 1);
  EXPECT_EQ(VjLiveDirectInputs(), directInputsBefore + 1);
  EXPECT_EQ(joystick.connection.axisMax, 255);
  EXPECT_EQ(joystick.connection.axisCentre, 127);
  // The new connection's thresholds were set with the swap.
  EXPECT_EQ(joystick.lowThreshold, 63);
  EXPECT_EQ(joystick.highThreshold, 191);
  EXPECT_EQ(joystick.ReadState(&state), 1);
  EXPECT_EQ(Info(pad).calls[VJ_POLL], 2);
}

class ControllerRead : public ControllerOpen {
 protected:
  void SetUp() override {
    ControllerOpen::SetUp();
    pad = VjAddDevice();
    ASSERT_EQ(Open(joystick), 1);
  }
  HCJoystick joystick;
  int pad = -1;
  DIJOYSTATE state;
};

TEST_F(ControllerRead, NothingToReadWithoutAConnection) {
  HCJoystick closed;
  EXPECT_EQ(closed.ReadState(&state), 0);
}

// A failed poll gives no sample and one Acquire attempt, as a failed state read does:
// the input loss took the acquisition, and without it the device would stay deaf.
TEST_F(ControllerRead, AFailingPollGivesNoSampleAndTriesOneAcquirePerPass) {
  VjSetResult(pad, VJ_POLL, kInputLost);
  for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(joystick.ReadState(&state), 0);
  VjDeviceInfo info = Info(pad);
  EXPECT_EQ(info.calls[VJ_POLL], 3);
  EXPECT_EQ(info.calls[VJ_GET_STATE], 0);
  EXPECT_EQ(info.calls[VJ_ACQUIRE], 1 + 3);
  VjSetResult(pad, VJ_POLL, 0);
  EXPECT_EQ(joystick.ReadState(&state), 1);
}

// A short loss is healed by the Acquire of the pass that met it, whichever read met it.
TEST_F(ControllerRead, AShortLossIsHealedByTheNextAcquire) {
  for (int32_t poll : {0, 1}) {  // needs polling, or DI_NOEFFECT
    SCOPED_TRACE(poll ? "no polling" : "polled");
    VjReset();
    pad = VjAddDevice();
    VjSetResult(pad, VJ_POLL, poll);
    ASSERT_EQ(Open(joystick), 1);
    EXPECT_EQ(joystick.ReadState(&state), 1);
    VjLoseInput(pad);
    EXPECT_EQ(joystick.ReadState(&state), 0);
    EXPECT_EQ(Info(pad).acquired, 1) << "the failed pass acquired it again";
    VjSetAxes(pad, 11, 12);
    EXPECT_EQ(joystick.ReadState(&state), 1);
    EXPECT_EQ(state.lX, 11);
    EXPECT_EQ(joystick.readFailing, 0);
  }
}

TEST_F(ControllerRead, PollingStopsOnceTheDeviceNeedsNone) {
  VjSetResult(pad, VJ_POLL, 1);
  for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(joystick.ReadState(&state), 1);
  VjDeviceInfo info = Info(pad);
  EXPECT_EQ(info.calls[VJ_POLL], 1);
  EXPECT_EQ(info.calls[VJ_GET_STATE], 3);
}

TEST_F(ControllerRead, AFailedStateReadTriesOneAcquirePerPass) {
  VjSetResult(pad, VJ_POLL, 1);
  VjSetResult(pad, VJ_GET_STATE, kInputLost);
  for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(joystick.ReadState(&state), 0);
  EXPECT_EQ(Info(pad).calls[VJ_ACQUIRE], 1 + 3);
  VjSetResult(pad, VJ_GET_STATE, 0);
  VjSetAxes(pad, 7, 9);
  EXPECT_EQ(joystick.ReadState(&state), 1);
  EXPECT_EQ(state.lX, 7);
  EXPECT_EQ(state.lY, 9);
  EXPECT_EQ(Info(pad).calls[VJ_ACQUIRE], 4);
}

// COM is the host thread's: the joystick undoes only an initialisation that counted.
TEST(ControllerCom, UninitialisesOnlyWhatItInitialised) {
  struct Case {
    const char* name;
    DWORD before;  // how the thread ran COM before the joystick came, or ~0u for not at all
  };
  const Case cases[] = {
      {"fresh thread", ~0u},
      {"already single-threaded", COINIT_APARTMENTTHREADED},
      {"already multithreaded", COINIT_MULTITHREADED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HRESULT after = E_FAIL;
    std::thread thread([&] {
      if (c.before != ~0u) CoInitializeEx(nullptr, c.before);
      { HCJoystick joystick; }
      // S_FALSE: COM is still up on this thread; S_OK: it had been torn down.
      DWORD model = c.before == ~0u ? COINIT_APARTMENTTHREADED : c.before;
      after = CoInitializeEx(nullptr, model);
      CoUninitialize();
      if (c.before != ~0u) CoUninitialize();
    });
    thread.join();
    EXPECT_EQ(after, c.before == ~0u ? S_OK : S_FALSE);
  }
}

// The device is told to set the joystick's change event, before it is acquired, and
// lets go of it when released; a device that refuses opens all the same.
TEST_F(ControllerOpen, NotificationGoesToTheChangeEvent) {
  struct Case {
    const char* name;
    int32_t result;  // of SetEventNotification
    int silent;
    int notifying;
  };
  const Case cases[] = {{"accepted", 0, 0, 1}, {"refused", kFail, 0, 0}, {"accepted, silent", 0, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VjReset();
    int pad = VjAddDevice();
    VjSetResult(pad, VJ_NOTIFY, c.result);
    VjSetSilent(pad, c.silent);
    {
      HCJoystick joystick;
      ASSERT_NE(joystick.ChangeEvent(), nullptr);
      ASSERT_EQ(Open(joystick), 1);
      EXPECT_EQ(Info(pad).calls[VJ_NOTIFY], 1);
      EXPECT_EQ(Info(pad).notifying, c.notifying);
      VjSetButton(pad, 5, 1);
      bool signalled = WaitForSingleObject(joystick.ChangeEvent(), 0) == WAIT_OBJECT_0;
      EXPECT_EQ(signalled, c.notifying && !c.silent);
      DIJOYSTATE state;
      EXPECT_EQ(joystick.ReadState(&state), 1);
      EXPECT_EQ(state.rgbButtons[5], 0x80);
    }
    EXPECT_EQ(Info(pad).notifying, 0);
    EXPECT_EQ(Info(pad).liveObjects, 0);
  }
}

// Reconnecting: only once reads have failed for a second with Acquire failing too, then
// about once a second, with the window of the last open; the new controller comes with
// its own thresholds, and the old connection goes.
class ControllerReconnect : public ControllerRead {
 protected:
  void SetUp() override {
    ControllerRead::SetUp();
    hooks.SetTime(kT0);
    enumerations = VjGlobalCalls(VJ_ENUM_DEVICES);
  }
  // One pass at `t`: the read, then the loop's reconnect; the reconnect's result.
  int PassAt(DWORD t, int* read = nullptr) {
    hooks.SetTime(t);
    int got = joystick.ReadState(&state);
    if (read) *read = got;
    return joystick.LookIfDue();
  }
  int Enumerations() { return VjGlobalCalls(VJ_ENUM_DEVICES) - enumerations; }

  static const DWORD kT0 = 50000;
  int enumerations = 0;
};

TEST_F(ControllerReconnect, NeverWhileConnectedOrWhileAcquireSucceeds) {
  int read = 0;
  for (DWORD t = 0; t <= 5000; t += 500) EXPECT_EQ(PassAt(kT0 + t, &read), 0);
  EXPECT_EQ(read, 1);
  // Reads that fail while the device can still be acquired: nothing is lost.
  VjSetResult(pad, VJ_POLL, 1);
  VjSetResult(pad, VJ_GET_STATE, kFail);
  for (DWORD t = 6000; t <= 9000; t += 500) EXPECT_EQ(PassAt(kT0 + t, &read), 0);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(Enumerations(), 0);
}

TEST_F(ControllerReconnect, UnpluggedLooksOnceASecondAndTakesItBack) {
  VjUnplug(pad);
  EXPECT_EQ(PassAt(kT0), 0);  // the first failed read
  EXPECT_EQ(joystick.acquireFailing, 1);
  EXPECT_EQ(PassAt(kT0 + 999), 0);
  EXPECT_EQ(Enumerations(), 0);
  EXPECT_EQ(PassAt(kT0 + 1000), 0);  // looks: nothing attached
  EXPECT_EQ(Enumerations(), 1);
  for (DWORD t = 1010; t < 2000; t += 100) EXPECT_EQ(PassAt(kT0 + t), 0);
  EXPECT_EQ(Enumerations(), 1);
  EXPECT_EQ(PassAt(kT0 + 2000), 0);
  EXPECT_EQ(Enumerations(), 2);

  VjSetRange(pad, 0, 255);
  VjReplug(pad, 0);  // as a new device: the old object stays dead
  EXPECT_EQ(PassAt(kT0 + 2500), 0);
  EXPECT_EQ(PassAt(kT0 + 3000), 1);
  EXPECT_EQ(Enumerations(), 3);
  VjDeviceInfo info = Info(pad);
  EXPECT_EQ(info.liveObjects, 1) << "the old device object was released";
  EXPECT_EQ(info.calls[VJ_CREATE], 2);
  EXPECT_EQ(VjLiveDirectInputs(), directInputsBefore + 1) << "the same DirectInput object enumerated";
  EXPECT_EQ(joystick.lowThreshold, 63);
  EXPECT_EQ(joystick.highThreshold, 191);
  int read = 0;
  for (DWORD t = 3010; t <= 6000; t += 500) EXPECT_EQ(PassAt(kT0 + t, &read), 0);
  EXPECT_EQ(read, 1);
  EXPECT_EQ(Enumerations(), 3);
}

// A controller that comes after the lost one is taken, with the window the host gave
// the last open, even an open that found nothing.
TEST_F(ControllerReconnect, TakesAControllerThatAppearedWithTheLatestWindow) {
  VjUnplug(pad);
  EXPECT_EQ(Open(joystick, TestWindow()), 0) << "nothing attached";
  EXPECT_EQ(PassAt(kT0), 0);
  EXPECT_EQ(PassAt(kT0 + 1000), 0);
  int later = VjAddDevice();
  VjSetRange(later, -1001, 1000);
  EXPECT_EQ(PassAt(kT0 + 2000), 1);
  EXPECT_EQ(Info(later).liveObjects, 1);
  EXPECT_EQ(Info(later).window, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(TestWindow())));
  EXPECT_EQ(Info(pad).liveObjects, 0);
  EXPECT_EQ(joystick.lowThreshold, -500);
  EXPECT_EQ(joystick.highThreshold, 500);
  int read = 0;
  EXPECT_EQ(PassAt(kT0 + 2010, &read), 0);
  EXPECT_EQ(read, 1);
}

}  // namespace
