// Opening the first game controller, step by step, and reading it pass by pass.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <string>

#include "input/HCJoystick.h"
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
  int Open(HCJoystick& joystick) { return joystick.OpenController(GetModuleHandleW(nullptr), nullptr); }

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
    EXPECT_NE(c.directInput, nullptr);
    EXPECT_NE(c.device, nullptr);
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

// Every step that can refuse, and what the refusal leaves behind: nothing.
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
    HCJoystick joystick;
    EXPECT_EQ(Open(joystick), 0);
    EXPECT_EQ(joystick.connection.directInput, nullptr);
    EXPECT_EQ(joystick.connection.device, nullptr);
    EXPECT_EQ(joystick.connection.rangeFound, 0);
    VjDeviceInfo info = Info(pad);
    EXPECT_EQ(info.liveObjects, 0);
    EXPECT_EQ(VjLiveDirectInputs(), directInputsBefore);
    // The range of a later axis is never asked for.
    EXPECT_LE(info.calls[VJ_RANGE], 1);
  }
}

TEST_F(ControllerOpen, NoControllerAttached) {
  HCJoystick joystick;
  EXPECT_EQ(Open(joystick), 0);
  EXPECT_EQ(VjGlobalCalls(VJ_ENUM_DEVICES), 1);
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
  IDirectInputDevice8W* device = joystick.connection.device;
  VjSetResult(pad, VJ_ACQUIRE, kFail);
  EXPECT_EQ(Open(joystick), 0);
  EXPECT_EQ(joystick.connection.device, device);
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

TEST_F(ControllerRead, AFailingPollGivesNoSampleAndIsNeverReacquired) {
  VjSetResult(pad, VJ_POLL, kInputLost);
  for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(joystick.ReadState(&state), 0);
  VjDeviceInfo info = Info(pad);
  EXPECT_EQ(info.calls[VJ_POLL], 3);
  EXPECT_EQ(info.calls[VJ_GET_STATE], 0);
  EXPECT_EQ(info.calls[VJ_ACQUIRE], 1);  // the open's own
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

}  // namespace
