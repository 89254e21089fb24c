// The virtual controller's DirectInput, reached the way the plug-in reaches
// DirectInput: CoCreateInstance, which finds its class factory on either lane.
#include <gtest/gtest.h>

#include <windows.h>
#include <dinput.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "support/ControllerServer.h"
#include "vjoy/VirtualControllers.h"

namespace {

// These flags need no window: the tests pass a null one with them and expect DI_OK.
const DWORD kBackground = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;

// Owns one COM reference and releases it at the end of its scope. Copying is deleted because two
// holders of one pointer would release it twice.
template <class T>
struct Com {
  T* p = nullptr;
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() { Reset(); }
  void Reset() {
    if (p) p->Release();
    p = nullptr;
  }
  T* operator->() const { return p; }
  // Drops the held reference before lending the address, so a create call that overwrites p cannot
  // leak the old object. After a failed call p is null unless the callee wrote to it, which is
  // what the failure tests look at.
  T** Out() {
    Reset();
    return &p;
  }
};

BOOL CALLBACK CollectDevice(LPCDIDEVICEINSTANCEW instance, LPVOID ref) {
  static_cast<std::vector<DIDEVICEINSTANCEW>*>(ref)->push_back(*instance);
  return DIENUM_CONTINUE;
}

// Stopping after the first entry lets a test check that the enumeration obeys the callback's
// return value.
BOOL CALLBACK FirstDeviceOnly(LPCDIDEVICEINSTANCEW instance, LPVOID ref) {
  static_cast<std::vector<DIDEVICEINSTANCEW>*>(ref)->push_back(*instance);
  return DIENUM_STOP;
}

BOOL CALLBACK CollectObject(LPCDIDEVICEOBJECTINSTANCEW object, LPVOID ref) {
  static_cast<std::vector<DIDEVICEOBJECTINSTANCEW>*>(ref)->push_back(*object);
  return DIENUM_CONTINUE;
}

int LiveDevices(int device) {
  VjDeviceInfo info;
  // The -1 marks a controller that VjGetInfo does not know, so it cannot be mistaken for a count
  // of zero live objects.
  return VjGetInfo(device, &info) ? info.liveObjects : -1;
}

int Calls(int device, int op) {
  VjDeviceInfo info;
  return VjGetInfo(device, &info) ? info.calls[op] : -1;
}

VjDeviceInfo Info(int device) {
  VjDeviceInfo info;
  EXPECT_TRUE(VjGetInfo(device, &info));
  return info;
}

const HRESULT kUnplugged = static_cast<HRESULT>(DIERR_UNPLUGGED);
const HRESULT kHandleExists = static_cast<HRESULT>(DIERR_HANDLEEXISTS);

bool Signalled(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// An auto-reset event, as a program waiting for a device's changes makes it.
struct Event {
  HANDLE h = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ~Event() { CloseHandle(h); }
};

// Gives each test a reset model with no DirectInput object alive, and checks that none is left at
// the end. Helpers that use ASSERT_ macros return void, as gtest demands, and a failure inside one
// leaves just that helper: the calling test carries on.
class VirtualDirectInput : public ::testing::Test {
 protected:
  void SetUp() override {
    VjReset();
    ASSERT_EQ(VjLiveDirectInputs(), 0) << "an earlier test leaked a DirectInput object";
    HRESULT hr = CoInitialize(nullptr);
    // S_FALSE means COM was already started on this thread, yet it still has to be balanced by
    // CoUninitialize. A failure such as RPC_E_CHANGED_MODE must not be.
    comStarted_ = hr == S_OK || hr == S_FALSE;
  }
  void TearDown() override {
    // The order matters: both references go first, so that the live count can be checked against
    // zero and neither object outlives CoUninitialize.
    device_.Reset();
    di_.Reset();
    EXPECT_EQ(VjLiveDirectInputs(), 0);
    if (comStarted_) CoUninitialize();
    VjReset();
  }

  // Returns the result instead of asserting on it, so a test can script a failure and inspect it.
  HRESULT Create() {
    return CoCreateInstance(CLSID_DirectInput8, nullptr, CLSCTX_ALL, IID_IDirectInput8W,
                            reinterpret_cast<void**>(di_.Out()));
  }
  void CreateAndInitialize() {
    ASSERT_EQ(Create(), S_OK);
    ASSERT_EQ(di_->Initialize(GetModuleHandleW(nullptr), 0x0800), DI_OK);
  }
  std::vector<DIDEVICEINSTANCEW> Enumerate() {
    std::vector<DIDEVICEINSTANCEW> found;
    EXPECT_EQ(di_->EnumDevices(DI8DEVCLASS_GAMECTRL, CollectDevice, &found, DIEDFL_ATTACHEDONLY), DI_OK);
    return found;
  }
  // The plug-in's way to the device at an enumeration index.
  void OpenDevice(int index) {
    std::vector<DIDEVICEINSTANCEW> found = Enumerate();
    ASSERT_GT(found.size(), static_cast<size_t>(index));
    ASSERT_EQ(di_->CreateDevice(found[index].guidInstance, device_.Out(), nullptr), DI_OK);
  }
  void Acquired(int index) {
    OpenDevice(index);
    // The format has to come before Acquire, which answers DIERR_INVALIDPARAM on a device without
    // one.
    ASSERT_EQ(device_->SetDataFormat(&c_dfDIJoystick), DI_OK);
    ASSERT_EQ(device_->SetCooperativeLevel(nullptr, kBackground), DI_OK);
    ASSERT_EQ(device_->Acquire(), DI_OK);
  }

  Com<IDirectInput8W> di_;
  Com<IDirectInputDevice8W> device_;
  bool comStarted_ = false;
};

TEST_F(VirtualDirectInput, CoCreateInstanceGivesOurObjectAndReleaseEndsIt) {
  ASSERT_EQ(Create(), S_OK);
  EXPECT_EQ(VjLiveDirectInputs(), 1);
  EXPECT_EQ(VjGlobalCalls(VJ_CO_CREATE), 1);
  EXPECT_EQ(di_->Initialize(GetModuleHandleW(nullptr), 0x0800), DI_OK);
  EXPECT_EQ(VjGlobalCalls(VJ_INITIALIZE), 1);
  Com<IUnknown> unknown;
  // QueryInterface adds a second reference to the same object, so resetting di_ below leaves the
  // object alive, and the server refuses to unload until unknown is reset too.
  ASSERT_EQ(di_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.Out())), S_OK);
  Com<IUnknown> ansi;
  EXPECT_EQ(di_->QueryInterface(IID_IDirectInput8A, reinterpret_cast<void**>(ansi.Out())), E_NOINTERFACE);
  EXPECT_EQ(ansi.p, nullptr);
  di_.Reset();
  EXPECT_EQ(VjLiveDirectInputs(), 1) << "a reference is still held";
  EXPECT_EQ(ServerCanUnloadNow(), S_FALSE);
  unknown.Reset();
  EXPECT_EQ(VjLiveDirectInputs(), 0);
  EXPECT_EQ(ServerCanUnloadNow(), S_OK);
}

TEST_F(VirtualDirectInput, ScriptedCreationAndInitialisationResults) {
  VjSetGlobalResult(VJ_CO_CREATE, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(Create(), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(di_.p, nullptr);
  EXPECT_EQ(VjLiveDirectInputs(), 0);

  VjSetGlobalResult(VJ_CO_CREATE, S_OK);
  VjSetGlobalResult(VJ_INITIALIZE, DIERR_NOTINITIALIZED);
  ASSERT_EQ(Create(), S_OK);
  EXPECT_EQ(di_->Initialize(GetModuleHandleW(nullptr), 0x0800), DIERR_NOTINITIALIZED);
  // With a controller present, an empty enumeration can be put down to the failed Initialize and
  // not to an empty model.
  VjAddDevice();
  std::vector<DIDEVICEINSTANCEW> found;
  EXPECT_EQ(di_->EnumDevices(DI8DEVCLASS_GAMECTRL, CollectDevice, &found, DIEDFL_ATTACHEDONLY), DIERR_NOTINITIALIZED);
  EXPECT_TRUE(found.empty());

  VjSetGlobalResult(VJ_INITIALIZE, DI_OK);
  EXPECT_EQ(di_->Initialize(nullptr, 0x0800), DIERR_INVALIDPARAM);
  EXPECT_EQ(di_->Initialize(GetModuleHandleW(nullptr), 0x0700), DIERR_OLDDIRECTINPUTVERSION);
  // The count is still 1 because the scripted failure above was counted, while the null instance
  // and version 0x0700 were turned away before it.
  EXPECT_EQ(VjGlobalCalls(VJ_INITIALIZE), 1) << "refused arguments do not reach the script";
  EXPECT_EQ(di_->Initialize(GetModuleHandleW(nullptr), 0x0800), DI_OK);

  VjSetGlobalResult(VJ_ENUM_DEVICES, DIERR_GENERIC);
  EXPECT_EQ(di_->EnumDevices(DI8DEVCLASS_GAMECTRL, CollectDevice, &found, DIEDFL_ATTACHEDONLY), DIERR_GENERIC);
  EXPECT_TRUE(found.empty());
}

TEST_F(VirtualDirectInput, EnumeratesTheScriptedControllersInOrderAndCreatesEachByItsGuid) {
  CreateAndInitialize();
  EXPECT_TRUE(Enumerate().empty());
  for (int i = 0; i < 3; ++i) ASSERT_EQ(VjAddDevice(), i);
  std::vector<DIDEVICEINSTANCEW> found = Enumerate();
  ASSERT_EQ(found.size(), 3u);
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].dwSize, sizeof(DIDEVICEINSTANCEW));
    EXPECT_EQ(GET_DIDEVICE_TYPE(found[i].dwDevType), DI8DEVTYPE_GAMEPAD);
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(IsEqualGUID(found[i].guidInstance, found[j].guidInstance));
  }
  // Each GUID gives that controller, whatever order they are created in.
  Com<IDirectInputDevice8W> devices[3];
  // Created out of order, so that a device picked by creation order instead of by GUID would raise
  // the count of the wrong controller.
  for (int i : {2, 0, 1}) {
    ASSERT_EQ(di_->CreateDevice(found[i].guidInstance, devices[i].Out(), nullptr), DI_OK);
    EXPECT_EQ(LiveDevices(i), 1);
    EXPECT_EQ(Calls(i, VJ_CREATE), 1);
  }
  for (int i = 0; i < 3; ++i) {
    devices[i].Reset();
    EXPECT_EQ(LiveDevices(i), 0);
  }

  std::vector<DIDEVICEINSTANCEW> first;
  EXPECT_EQ(di_->EnumDevices(DI8DEVCLASS_GAMECTRL, FirstDeviceOnly, &first, DIEDFL_ATTACHEDONLY), DI_OK);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(IsEqualGUID(first[0].guidInstance, found[0].guidInstance));
  std::vector<DIDEVICEINSTANCEW> keyboards;
  EXPECT_EQ(di_->EnumDevices(DI8DEVCLASS_KEYBOARD, CollectDevice, &keyboards, DIEDFL_ATTACHEDONLY), DI_OK);
  EXPECT_TRUE(keyboards.empty());

  GUID unknown = found[0].guidInstance;
  // Flipping the lowest bit gives a GUID close to a real one but different. The test relies on no
  // controller having that neighbouring value.
  unknown.Data1 ^= 1;
  EXPECT_EQ(di_->CreateDevice(unknown, devices[0].Out(), nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(devices[0].p, nullptr);
}

TEST_F(VirtualDirectInput, ScriptedCreateFailureGivesNoDevice) {
  CreateAndInitialize();
  VjAddDevice();
  VjSetResult(0, VJ_CREATE, DIERR_DEVICENOTREG);
  // The script affects creation alone: the controller is still enumerated, and the failure shows
  // at CreateDevice, with no live object left behind.
  std::vector<DIDEVICEINSTANCEW> found = Enumerate();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(di_->CreateDevice(found[0].guidInstance, device_.Out(), nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(device_.p, nullptr);
  EXPECT_EQ(LiveDevices(0), 0);
}

// The whole of what the plug-in asks of a controller, answered from the model.
TEST_F(VirtualDirectInput, DeviceAnswersTheOpenAndReadSequenceFromTheModel) {
  CreateAndInitialize();
  VjAddDevice();
  // Controller 0 is there so that the one under test has index 1. Its call count of 0 at the end
  // shows that the requests went to the right entry of the model.
  ASSERT_EQ(VjAddDevice(), 1);
  // Bounds of different magnitude make a swapped, negated or symmetrical range visible.
  VjSetRange(1, -1001, 1000);
  VjState scripted;
  std::memset(&scripted, 0, sizeof scripted);
  scripted.lX = -1001;
  scripted.lY = 999;
  scripted.lZ = 7;
  scripted.rgdwPOV[0] = 9000;
  scripted.rgbButtons[0] = 0x80;
  scripted.rgbButtons[31] = 0x80;
  VjSetState(1, &scripted);
  OpenDevice(1);

  DIDEVCAPS caps;
  // The 0xCC fill makes a field that GetCapabilities leaves unwritten stand out. With zeros, an
  // unwritten dwFFDriverVersion would pass for the expected 0.
  std::memset(&caps, 0xCC, sizeof caps);
  caps.dwSize = sizeof caps;
  ASSERT_EQ(device_->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwSize, 44u);
  EXPECT_EQ(caps.dwFlags & DIDC_ATTACHED, static_cast<DWORD>(DIDC_ATTACHED));
  EXPECT_EQ(GET_DIDEVICE_TYPE(caps.dwDevType), DI8DEVTYPE_GAMEPAD);
  EXPECT_EQ(caps.dwAxes, 2u);
  EXPECT_EQ(caps.dwButtons, 32u);
  EXPECT_EQ(caps.dwFFDriverVersion, 0u);

  EXPECT_EQ(device_->SetDataFormat(&c_dfDIJoystick), DI_OK);

  std::vector<DIDEVICEOBJECTINSTANCEW> axes;
  ASSERT_EQ(device_->EnumObjects(CollectObject, &axes, DIDFT_AXIS), DI_OK);
  ASSERT_EQ(axes.size(), 2u);
  EXPECT_TRUE(IsEqualGUID(axes[0].guidType, GUID_XAxis));
  EXPECT_TRUE(IsEqualGUID(axes[1].guidType, GUID_YAxis));
  EXPECT_EQ(axes[0].dwType, static_cast<DWORD>(DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(0)));
  EXPECT_EQ(axes[1].dwType, static_cast<DWORD>(DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(1)));
  EXPECT_EQ(axes[0].dwOfs, static_cast<DWORD>(DIJOFS_X));
  EXPECT_EQ(axes[1].dwOfs, static_cast<DWORD>(DIJOFS_Y));

  DIPROPRANGE range;
  range.diph.dwSize = sizeof range;
  range.diph.dwHeaderSize = sizeof range.diph;
  // The axis is addressed by the id that EnumObjects reported, which ties the enumeration to the
  // range query. dwHow must be DIPH_BYID for dwObj to be read as such an id.
  range.diph.dwObj = axes[0].dwType;
  range.diph.dwHow = DIPH_BYID;
  range.lMin = range.lMax = 0;
  ASSERT_EQ(device_->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  EXPECT_EQ(range.lMin, -1001);
  EXPECT_EQ(range.lMax, 1000);

  EXPECT_EQ(device_->SetCooperativeLevel(nullptr, kBackground), DI_OK);
  EXPECT_EQ(device_->Acquire(), DI_OK);
  VjDeviceInfo info;
  ASSERT_TRUE(VjGetInfo(1, &info));
  EXPECT_EQ(info.acquired, 1);
  EXPECT_EQ(device_->Poll(), DI_OK);
  DIJOYSTATE state;
  std::memset(&state, 0xCC, sizeof state);
  ASSERT_EQ(device_->GetDeviceState(sizeof state, &state), DI_OK);
  // Comparing bytes relies on VjState sharing DIJOYSTATE's layout. It also covers lZ, which is
  // delivered although the controller reports just two axes.
  EXPECT_EQ(std::memcmp(&state, &scripted, sizeof state), 0);
  // No Poll comes between this change and the next read, so the read itself must fetch the current
  // model. Button 0 is cleared while button 31 keeps its earlier 0x80.
  VjSetAxes(1, 5, 6);
  VjSetButton(1, 0, 0);
  ASSERT_EQ(device_->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.lX, 5);
  EXPECT_EQ(state.lY, 6);
  EXPECT_EQ(state.rgbButtons[0], 0);
  EXPECT_EQ(state.rgbButtons[31], 0x80);

  EXPECT_EQ(device_->Unacquire(), DI_OK);
  ASSERT_TRUE(VjGetInfo(1, &info));
  EXPECT_EQ(info.acquired, 0);
  for (int op : {VJ_CREATE, VJ_CAPS, VJ_SET_DATA_FORMAT, VJ_ENUM_OBJECTS, VJ_RANGE, VJ_COOPERATIVE, VJ_ACQUIRE,
                 VJ_UNACQUIRE, VJ_POLL})
    EXPECT_EQ(info.calls[op], 1) << "operation " << op;
  EXPECT_EQ(info.calls[VJ_GET_STATE], 2);
  EXPECT_EQ(info.pollThreadId, GetCurrentThreadId());
  EXPECT_EQ(Calls(0, VJ_CAPS), 0) << "the other controller was not asked";
  device_.Reset();
  EXPECT_EQ(LiveDevices(1), 0);
}

// Every scripted result comes back unchanged, success codes included, and a
// refused read leaves the caller's buffer alone.
TEST_F(VirtualDirectInput, ReturnsEachScriptedDeviceResult) {
  struct Case {
    int op;
    HRESULT result;
  };
  const Case cases[] = {
      {VJ_CAPS, DIERR_GENERIC},         {VJ_SET_DATA_FORMAT, DIERR_ACQUIRED}, {VJ_ENUM_OBJECTS, DIERR_GENERIC},
      {VJ_RANGE, DIERR_UNSUPPORTED},    {VJ_COOPERATIVE, E_HANDLE},           {VJ_ACQUIRE, S_FALSE},
      {VJ_ACQUIRE, DIERR_OTHERAPPHASPRIO}, {VJ_POLL, DI_NOEFFECT},           {VJ_POLL, DIERR_INPUTLOST},
      {VJ_GET_STATE, DIERR_NOTACQUIRED}, {VJ_GET_STATE, DIERR_INPUTLOST},    {VJ_UNACQUIRE, DI_NOEFFECT},
  };
  CreateAndInitialize();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "operation " << c.op << " result " << std::hex << c.result);
    VjReset();
    VjAddDevice();
    VjSetResult(0, c.op, c.result);
    OpenDevice(0);
    DIDEVCAPS caps = {};
    caps.dwSize = sizeof caps;
    std::vector<DIDEVICEOBJECTINSTANCEW> axes;
    DIPROPRANGE range = {};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwObj = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(0);
    range.diph.dwHow = DIPH_BYID;
    DIJOYSTATE state;
    std::memset(&state, 0xCC, sizeof state);
    const HRESULT got[] = {
        device_->GetCapabilities(&caps),
        device_->SetDataFormat(&c_dfDIJoystick),
        device_->EnumObjects(CollectObject, &axes, DIDFT_AXIS),
        device_->GetProperty(DIPROP_RANGE, &range.diph),
        device_->SetCooperativeLevel(nullptr, kBackground),
        device_->Acquire(),
        device_->Poll(),
        device_->GetDeviceState(sizeof state, &state),
        device_->Unacquire(),
    };
    const int order[] = {VJ_CAPS,        VJ_SET_DATA_FORMAT, VJ_ENUM_OBJECTS, VJ_RANGE,   VJ_COOPERATIVE,
                         VJ_ACQUIRE,     VJ_POLL,            VJ_GET_STATE,    VJ_UNACQUIRE};
    const bool pollLost = c.op == VJ_POLL && c.result == DIERR_INPUTLOST;
    for (size_t i = 0; i < sizeof order / sizeof order[0]; ++i) {
      // A refused format leaves nothing to acquire, and then nothing to read; a poll that
      // lost the input took the acquisition with it.
      bool unformatted = c.op == VJ_SET_DATA_FORMAT && (order[i] == VJ_ACQUIRE);
      bool unacquired = ((c.op == VJ_SET_DATA_FORMAT || (c.op == VJ_ACQUIRE && FAILED(c.result))) &&
                         (order[i] == VJ_POLL || order[i] == VJ_GET_STATE)) ||
                        (pollLost && order[i] == VJ_GET_STATE);
      HRESULT want = order[i] == c.op ? c.result
                     : unformatted    ? DIERR_INVALIDPARAM
                     : unacquired     ? DIERR_NOTACQUIRED
                                      : DI_OK;
      EXPECT_EQ(got[i], want) << "step " << i;
    }
    if (c.op == VJ_ENUM_OBJECTS) {
      EXPECT_TRUE(axes.empty());
    }
    if (c.op == VJ_RANGE) {
      EXPECT_EQ(range.lMax, 0);
    }
    unsigned char untouched[sizeof state];
    std::memset(untouched, 0xCC, sizeof untouched);
    bool read = c.op != VJ_GET_STATE && c.op != VJ_SET_DATA_FORMAT && !(c.op == VJ_ACQUIRE && FAILED(c.result)) &&
                !pollLost;
    EXPECT_EQ(std::memcmp(&state, untouched, sizeof state) != 0, read);
    device_.Reset();
    EXPECT_EQ(LiveDevices(0), 0);
  }
}

// Calls that DirectInput itself refuses never reach the script.
TEST_F(VirtualDirectInput, RefusesMalformedCallsBeforeAskingTheModel) {
  CreateAndInitialize();
  VjAddDevice();
  OpenDevice(0);
  DIJOYSTATE state;
  EXPECT_EQ(device_->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
  EXPECT_EQ(device_->Poll(), DIERR_NOTACQUIRED);
  EXPECT_EQ(device_->Acquire(), DIERR_INVALIDPARAM) << "no data format yet";

  DIDATAFORMAT wrongSize = c_dfDIJoystick;
  wrongSize.dwDataSize = 272;  // DIJOYSTATE2
  EXPECT_EQ(device_->SetDataFormat(&wrongSize), DIERR_INVALIDPARAM);
  DIDEVCAPS caps = {};
  caps.dwSize = sizeof caps + 4;
  EXPECT_EQ(device_->GetCapabilities(&caps), DIERR_INVALIDPARAM);
  // Here the flags are incomplete, naming neither foreground nor background. The next two calls
  // have complete flags and fail on the window instead: a null one for exclusive foreground use,
  // then a destroyed one.
  EXPECT_EQ(device_->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
  EXPECT_EQ(device_->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND), E_HANDLE);
  EXPECT_EQ(device_->SetCooperativeLevel(DestroyedWindow(), kBackground), E_HANDLE);

  DIPROPRANGE range = {};
  range.diph.dwSize = sizeof range;
  range.diph.dwHeaderSize = sizeof range.diph;
  range.diph.dwHow = DIPH_BYID;
  range.diph.dwObj = DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(0);
  EXPECT_EQ(device_->GetProperty(DIPROP_RANGE, &range.diph), DIERR_UNSUPPORTED);
  range.diph.dwObj = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(2);  // a third axis the controller lacks
  EXPECT_EQ(device_->GetProperty(DIPROP_RANGE, &range.diph), DIERR_OBJECTNOTFOUND);

  VjDeviceInfo info;
  ASSERT_TRUE(VjGetInfo(0, &info));
  // The loop starts at VJ_CAPS because OpenDevice has already counted one VJ_CREATE.
  for (int op = VJ_CAPS; op < VJ_OP_COUNT; ++op) EXPECT_EQ(info.calls[op], 0) << "operation " << op;

  // Axes come first in their order, then the buttons; a count of 0 leaves only buttons.
  std::vector<DIDEVICEOBJECTINSTANCEW> all;
  ASSERT_EQ(device_->EnumObjects(CollectObject, &all, DIDFT_ALL), DI_OK);
  // Two axes and 32 buttons make 34 objects, so index 2 is the first button.
  ASSERT_EQ(all.size(), 34u);
  EXPECT_TRUE(IsEqualGUID(all[2].guidType, GUID_Button));
  VjSetAxisCount(0, 0);
  std::vector<DIDEVICEOBJECTINSTANCEW> axes;
  ASSERT_EQ(device_->EnumObjects(CollectObject, &axes, DIDFT_AXIS), DI_OK);
  EXPECT_TRUE(axes.empty());
}

// A shape: the axes it has (numbered in order), its points of view, each axis's range
// by id or by its offset in the standard format (once it is set), GetObjectInfo alike,
// and the state at rest.
TEST_F(VirtualDirectInput, AShapeGivesItsAxesPointsOfViewRangesAndRest) {
  CreateAndInitialize();
  VjAddDevice();
  VjShape shape;
  VjDefaultShape(&shape);
  shape.axes = 1u << VJ_AXIS_X | 1u << VJ_AXIS_Y | 1u << VJ_AXIS_RZ;
  shape.povs = 1;
  shape.axisMin[VJ_AXIS_RZ] = -10;
  shape.axisMax[VJ_AXIS_RZ] = 10;
  shape.rest[VJ_AXIS_RZ] = -10;
  shape.rest[VJ_AXIS_Z] = 77;  // an axis it lacks still holds a value in the state
  shape.rangeRefused = 1u << VJ_AXIS_Y;
  VjSetShape(0, &shape);
  OpenDevice(0);

  DIDEVCAPS caps = {};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(device_->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwAxes, 3u);
  EXPECT_EQ(caps.dwPOVs, 1u);
  std::vector<DIDEVICEOBJECTINSTANCEW> all;
  ASSERT_EQ(device_->EnumObjects(CollectObject, &all, DIDFT_ALL), DI_OK);
  ASSERT_EQ(all.size(), 3u + 1u + 32u);
  EXPECT_TRUE(IsEqualGUID(all[2].guidType, GUID_RzAxis));
  EXPECT_EQ(all[2].dwType, static_cast<DWORD>(DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(2)));
  EXPECT_TRUE(IsEqualGUID(all[3].guidType, GUID_POV));
  EXPECT_EQ(all[3].dwType, static_cast<DWORD>(DIDFT_POV | DIDFT_MAKEINSTANCE(0)));

  DIDEVICEOBJECTINSTANCEW object = {};
  object.dwSize = sizeof object;
  EXPECT_EQ(device_->GetObjectInfo(&object, DIJOFS_RZ, DIPH_BYOFFSET), DIERR_OBJECTNOTFOUND) << "no format yet";
  ASSERT_EQ(device_->GetObjectInfo(&object, all[2].dwType, DIPH_BYID), DI_OK);
  EXPECT_TRUE(IsEqualGUID(object.guidType, GUID_RzAxis));
  ASSERT_EQ(device_->SetDataFormat(&c_dfDIJoystick), DI_OK);
  ASSERT_EQ(device_->GetObjectInfo(&object, DIJOFS_RZ, DIPH_BYOFFSET), DI_OK);
  EXPECT_EQ(object.dwType, all[2].dwType);
  EXPECT_EQ(device_->GetObjectInfo(&object, DIJOFS_Z, DIPH_BYOFFSET), DIERR_OBJECTNOTFOUND);
  EXPECT_EQ(device_->GetObjectInfo(&object, DIJOFS_POV(0), DIPH_BYOFFSET), DI_OK);
  EXPECT_EQ(device_->GetObjectInfo(&object, DIJOFS_POV(1), DIPH_BYOFFSET), DIERR_OBJECTNOTFOUND);
  EXPECT_EQ(Calls(0, VJ_OBJECT_INFO), 3);

  DIPROPRANGE range = {};
  range.diph.dwSize = sizeof range;
  range.diph.dwHeaderSize = sizeof range.diph;
  range.diph.dwHow = DIPH_BYOFFSET;
  range.diph.dwObj = DIJOFS_RZ;
  ASSERT_EQ(device_->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  EXPECT_EQ(range.lMin, -10);
  EXPECT_EQ(range.lMax, 10);
  range.diph.dwObj = DIJOFS_X;
  ASSERT_EQ(device_->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  EXPECT_EQ(range.lMax, 65535);
  range.diph.dwObj = DIJOFS_Y;
  EXPECT_EQ(device_->GetProperty(DIPROP_RANGE, &range.diph), DIERR_UNSUPPORTED) << "refused";
  range.diph.dwObj = DIJOFS_Z;
  EXPECT_EQ(device_->GetProperty(DIPROP_RANGE, &range.diph), DIERR_OBJECTNOTFOUND);

  ASSERT_EQ(device_->SetCooperativeLevel(nullptr, kBackground), DI_OK);
  ASSERT_EQ(device_->Acquire(), DI_OK);
  DIJOYSTATE state;
  ASSERT_EQ(device_->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.lX, 32767);
  EXPECT_EQ(state.lZ, 77);
  EXPECT_EQ(state.lRz, -10);
  EXPECT_EQ(state.rgdwPOV[0], 0xFFFFFFFFu);
  VjSetPov(0, 9000);
  VjSetAxis(0, VJ_AXIS_RZ, 3);
  ASSERT_EQ(device_->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.rgdwPOV[0], 9000u);
  EXPECT_EQ(state.lRz, 3);
}

TEST_F(VirtualDirectInput, DirectInput8CreateGivesAnInitialisedObject) {
  VjAddDevice();
  ASSERT_EQ(ServerDirectInput8Create(GetModuleHandleW(nullptr), 0x0800, IID_IDirectInput8W, reinterpret_cast<void**>(di_.Out()),
                   nullptr),
            DI_OK);
  // Enumerating works without a call to Initialize, which an object from CoCreateInstance would
  // need first.
  EXPECT_EQ(Enumerate().size(), 1u);
  di_.Reset();
  VjSetGlobalResult(VJ_INITIALIZE, DIERR_GENERIC);
  EXPECT_EQ(ServerDirectInput8Create(GetModuleHandleW(nullptr), 0x0800, IID_IDirectInput8W, reinterpret_cast<void**>(di_.Out()),
                   nullptr),
            DIERR_GENERIC);
  // When initialisation fails, the object made on the way must be gone as well, leaving neither a
  // pointer nor a live count.
  EXPECT_EQ(di_.p, nullptr);
  EXPECT_EQ(VjLiveDirectInputs(), 0);
}

// The device is read on a polling thread while the test thread scripts it:
// every read is one whole scripted state.
TEST_F(VirtualDirectInput, ReadsOnAnotherThreadSeeWholeStates) {
  CreateAndInitialize();
  VjAddDevice();
  Acquired(0);
  VjState scripted;
  std::memset(&scripted, 0, sizeof scripted);
  VjSetState(0, &scripted);  // the first state read is one of the script's, not the centred stick
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, reads{0};
  DWORD readerId = 0;
  // Nothing between here and join may return early, since destroying a joinable std::thread
  // terminates the process. readerId needs no atomic, because it is read after join, which orders
  // the write before the read.
  std::thread reader([&] {
    readerId = GetCurrentThreadId();
    DIJOYSTATE state;
    while (!done) {
      if (device_->Poll() != DI_OK || device_->GetDeviceState(sizeof state, &state) != DI_OK) continue;
      ++reads;
      // Each scripted state ties its fields together, so a mix of two shows up. With lX 7, which
      // is odd, all 32 buttons must be 0x80 and lY must be -7; with lX 8 the buttons must be 0 and
      // lY -8.
      for (BYTE b : state.rgbButtons)
        if (b != (state.lX & 1 ? 0x80 : 0)) ++torn;
      if (state.lY != -state.lX) ++torn;
    }
  });
  // Writes at least 20000 states and goes on until the reader has managed 100 reads. The cap of
  // 5000000 ends the loop even if the reader never gets that far.
  for (int i = 0; (i < 20000 || reads < 100) && i < 5000000; ++i) {
    scripted.lX = i;
    scripted.lY = -i;
    std::memset(scripted.rgbButtons, i & 1 ? 0x80 : 0, sizeof scripted.rgbButtons);
    VjSetState(0, &scripted);
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  VjDeviceInfo info;
  ASSERT_TRUE(VjGetInfo(0, &info));
  EXPECT_EQ(info.pollThreadId, readerId);
}

// After an input loss the object is no longer acquired: the read that meets the loss
// says so, every later one says it is not acquired, until an Acquire succeeds.
TEST_F(VirtualDirectInput, InputLossTakesTheAcquisitionUntilAcquireSucceeds) {
  struct Case {
    const char* name;
    bool pollFirst;  // which read meets the loss
  };
  const Case cases[] = {{"Poll meets it", true}, {"GetDeviceState meets it", false}};
  CreateAndInitialize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VjReset();
    VjAddDevice();
    Event event;
    OpenDevice(0);
    ASSERT_EQ(device_->SetDataFormat(&c_dfDIJoystick), DI_OK);
    ASSERT_EQ(device_->SetEventNotification(event.h), DI_OK);
    ASSERT_EQ(device_->Acquire(), DI_OK);
    DIJOYSTATE state;
    auto read = [&](bool poll) { return poll ? device_->Poll() : device_->GetDeviceState(sizeof state, &state); };

    VjLoseInput(0);
    EXPECT_TRUE(Signalled(event.h)) << "the loss of acquisition is a change";
    EXPECT_EQ(Info(0).acquired, 0);
    EXPECT_EQ(read(c.pollFirst), DIERR_INPUTLOST);
    for (int again = 0; again < 2; ++again) {
      EXPECT_EQ(read(true), DIERR_NOTACQUIRED);
      EXPECT_EQ(read(false), DIERR_NOTACQUIRED);
    }
    EXPECT_EQ(device_->Acquire(), DI_OK);
    EXPECT_EQ(device_->Acquire(), S_FALSE) << "already acquired";
    EXPECT_EQ(read(true), DI_OK);
    EXPECT_EQ(read(false), DI_OK);
    EXPECT_EQ(Info(0).acquired, 1);
    device_.Reset();
  }
}

// A loss the script answers with is one the platform reports: the object needs an Acquire.
TEST_F(VirtualDirectInput, ScriptedInputLostTakesTheAcquisitionToo) {
  CreateAndInitialize();
  VjAddDevice();
  Acquired(0);
  DIJOYSTATE state;
  VjSetResult(0, VJ_GET_STATE, DIERR_INPUTLOST);
  EXPECT_EQ(device_->GetDeviceState(sizeof state, &state), DIERR_INPUTLOST);
  EXPECT_EQ(device_->Poll(), DIERR_NOTACQUIRED);
  VjSetResult(0, VJ_GET_STATE, DI_OK);
  EXPECT_EQ(device_->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
  EXPECT_EQ(device_->Acquire(), DI_OK);
  EXPECT_EQ(device_->GetDeviceState(sizeof state, &state), DI_OK);
}

// Unplugged, a controller is neither listed nor created and cannot be acquired; plugged
// back it is listed again under its GUID, and the objects made before read again only
// when it came back as the same device.
TEST_F(VirtualDirectInput, UnpluggedControllerIsGoneUntilPluggedBack) {
  struct Case {
    const char* name;
    int sameObjects;
  };
  const Case cases[] = {{"back as a new device", 0}, {"back as the same device", 1}};
  CreateAndInitialize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VjReset();
    VjAddDevice();
    VjAddDevice();
    std::vector<DIDEVICEINSTANCEW> both = Enumerate();
    ASSERT_EQ(both.size(), 2u);
    Acquired(1);
    DIJOYSTATE state;

    VjUnplug(1);
    EXPECT_EQ(Info(1).attached, 0);
    std::vector<DIDEVICEINSTANCEW> left = Enumerate();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(IsEqualGUID(left[0].guidInstance, both[0].guidInstance));
    EXPECT_EQ(device_->GetDeviceState(sizeof state, &state), DIERR_INPUTLOST);
    EXPECT_EQ(device_->Acquire(), kUnplugged);
    EXPECT_EQ(device_->Poll(), DIERR_NOTACQUIRED);
    Com<IDirectInputDevice8W> another;
    EXPECT_EQ(di_->CreateDevice(both[1].guidInstance, another.Out(), nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(another.p, nullptr);
    EXPECT_EQ(di_->GetDeviceStatus(both[1].guidInstance), DI_NOTATTACHED);

    VjReplug(1, c.sameObjects);
    std::vector<DIDEVICEINSTANCEW> back = Enumerate();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(IsEqualGUID(back[1].guidInstance, both[1].guidInstance));
    EXPECT_EQ(di_->GetDeviceStatus(both[1].guidInstance), DI_OK);
    EXPECT_EQ(device_->Acquire(), c.sameObjects ? DI_OK : kUnplugged);
    EXPECT_EQ(device_->GetDeviceState(sizeof state, &state), c.sameObjects ? DI_OK : DIERR_NOTACQUIRED);
    // A new object reads it either way.
    Com<IDirectInputDevice8W> fresh;
    ASSERT_EQ(di_->CreateDevice(back[1].guidInstance, fresh.Out(), nullptr), DI_OK);
    ASSERT_EQ(fresh->SetDataFormat(&c_dfDIJoystick), DI_OK);
    EXPECT_EQ(fresh->Acquire(), DI_OK);
    EXPECT_EQ(fresh->GetDeviceState(sizeof state, &state), DI_OK);
    fresh.Reset();
    device_.Reset();
    EXPECT_EQ(LiveDevices(1), 0);
  }
}

// The notification event is set once per change of the state while the object is
// acquired, and only an unacquired object may take or change one.
TEST_F(VirtualDirectInput, NotificationIsSetOnEveryChangeWhileAcquired) {
  CreateAndInitialize();
  VjAddDevice();
  OpenDevice(0);
  Event event, other;
  ASSERT_EQ(device_->SetDataFormat(&c_dfDIJoystick), DI_OK);
  ASSERT_EQ(device_->SetEventNotification(event.h), DI_OK);
  EXPECT_EQ(Info(0).notifying, 1);
  VjSetButton(0, 3, 1);
  EXPECT_FALSE(Signalled(event.h)) << "not acquired: nothing flows";
  ASSERT_EQ(device_->Acquire(), DI_OK);
  EXPECT_EQ(device_->SetEventNotification(other.h), DIERR_ACQUIRED);
  EXPECT_EQ(device_->SetEventNotification(nullptr), DIERR_ACQUIRED);

  VjSetButton(0, 3, 0);
  EXPECT_TRUE(Signalled(event.h));
  EXPECT_FALSE(Signalled(event.h)) << "auto-reset: one wait takes it";
  VjSetButton(0, 3, 0);
  EXPECT_FALSE(Signalled(event.h)) << "the same state again is no change";
  VjSetAxes(0, 1, 2);
  EXPECT_TRUE(Signalled(event.h));
  EXPECT_FALSE(Signalled(other.h));
  EXPECT_EQ(Info(0).signals, 2);

  ASSERT_EQ(device_->Unacquire(), DI_OK);
  VjSetAxes(0, 3, 4);
  EXPECT_FALSE(Signalled(event.h));
  EXPECT_EQ(device_->SetEventNotification(other.h), kHandleExists);
  EXPECT_EQ(device_->SetEventNotification(nullptr), DI_OK);
  EXPECT_EQ(Info(0).notifying, 0);
  EXPECT_EQ(device_->SetEventNotification(other.h), DI_OK);
  EXPECT_EQ(Calls(0, VJ_NOTIFY), 2);
  device_.Reset();
  EXPECT_EQ(Info(0).notifying, 0) << "released with the object";
}

// A device may refuse notification, or take it and never signal.
TEST_F(VirtualDirectInput, NotificationRefusedOrSilent) {
  struct Case {
    const char* name;
    HRESULT result;
    int silent;
  };
  const Case cases[] = {{"refused", DIERR_UNSUPPORTED, 0}, {"accepted and silent", DI_OK, 1}};
  CreateAndInitialize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VjReset();
    VjAddDevice();
    VjSetResult(0, VJ_NOTIFY, c.result);
    VjSetSilent(0, c.silent);
    Event event;
    OpenDevice(0);
    ASSERT_EQ(device_->SetDataFormat(&c_dfDIJoystick), DI_OK);
    EXPECT_EQ(device_->SetEventNotification(event.h), c.result);
    ASSERT_EQ(device_->Acquire(), DI_OK);
    VjSetButton(0, 0, 1);
    VjLoseInput(0);
    EXPECT_FALSE(Signalled(event.h));
    EXPECT_EQ(Info(0).signals, 0);
    device_.Reset();
  }
}

}  // namespace
