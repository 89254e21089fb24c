#include "input/HCDXInput.h"

#include <mmsystem.h>

#include <cstring>

#include "base/HCComPtr.h"

int32_t AxisMidpoint(int32_t a, int32_t b) {
  return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2);
}

HCDXInput::HCDXInput()
    : pollStep(&HCDXInput::PollDevice),
      openWindow(nullptr),
      readFailing(0),
      readFailStart(0),
      acquireFailing(0),
      reconnectStamp(0),
      reconnectDue(0),
      changeEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  // COM belongs to the host's thread: only a CoInitialize that counted is undone.
  HRESULT hr = CoInitialize(nullptr);
  comInitialized = hr == S_OK || hr == S_FALSE;
  ClearConnection(connection);
}

HCDXInput::~HCDXInput() {
  DeviceConnection previous;
  {
    HCLockGuard guard(lock);
    previous = connection;
    ClearConnection(connection);
  }
  ReleaseConnection(previous);
  if (comInitialized) CoUninitialize();
}

void HCDXInput::ClearConnection(DeviceConnection& record) { std::memset(&record, 0, sizeof record); }

int HCDXInput::OpenController(HINSTANCE module, HWND window) {
  {
    HCLockGuard guard(lock);
    openWindow = window;  // the host's latest, even when this open fails
  }
  PendingConnection local;
  if (!CreateDirectInput(local.record, module) || !OpenDevice(local.record, window, changeEvent.Get())) return 0;
  SwapIn(local);
  return 1;
}

int HCDXInput::ReconnectIfLost() {
  // The pass decided it under the lock; a connected pass stops here.
  if (!reconnectDue) return 0;
  reconnectDue = 0;
  PendingConnection local;
  HWND window;
  {
    HCLockGuard guard(lock);
    // A host's open may have swapped a working connection in since that pass.
    if (!readFailing || !connection.directInput) return 0;
    reconnectStamp = timeGetTime();
    // The lost connection's DirectInput object enumerates anew, so this thread needs
    // no COM of its own; the new connection holds its own reference.
    local.record.directInput = connection.directInput;
    local.record.directInput->AddRef();
    window = openWindow;
  }
  if (!OpenDevice(local.record, window, changeEvent.Get())) return 0;
  SwapIn(local);
  return 1;
}

void HCDXInput::SwapIn(PendingConnection& built) {
  DeviceConnection previous;
  {
    HCLockGuard guard(lock);
    pollStep = &HCDXInput::PollDevice;
    previous = connection;
    connection = built.Detach();
    readFailing = acquireFailing = 0;
    OnConnectionReplaced();
  }
  // No pass can reach the previous device any more.
  ReleaseConnection(previous);
}

int HCDXInput::CreateDirectInput(DeviceConnection& record, HINSTANCE module) {
  void* object = nullptr;
  if (CoCreateInstance(CLSID_DirectInput8, nullptr, CLSCTX_ALL, IID_IDirectInput8W, &object) < 0) return 0;
  record.directInput = static_cast<IDirectInput8W*>(object);
  return record.directInput->Initialize(module, 0x0800) >= 0;
}

int HCDXInput::OpenDevice(DeviceConnection& record, HWND window, HANDLE changeEvent) {
  if (record.directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumDeviceProc, &record, DIEDFL_ATTACHEDONLY) != DI_OK)
    return 0;
  if (!record.device) return 0;
  if (record.device->SetDataFormat(&c_dfDIJoystick) != DI_OK) return 0;
  if (record.device->EnumObjects(EnumAxisProc, &record, DIDFT_AXIS) != DI_OK) return 0;
  if (record.rangeFound != 1) return 0;
  if (record.device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND) != DI_OK) return 0;
  // Only before Acquire. Without it the loop simply polls on its schedule.
  if (changeEvent) record.device->SetEventNotification(changeEvent);
  return record.device->Acquire() == DI_OK;  // S_FALSE too fails
}

BOOL CALLBACK HCDXInput::EnumDeviceProc(LPCDIDEVICEINSTANCEW instance, LPVOID ref) {
  DeviceConnection& record = *static_cast<DeviceConnection*>(ref);
  HCComPtr<IDirectInputDevice8W> device;
  if (record.directInput->CreateDevice(instance->guidInstance, device.Out(), nullptr) != DI_OK || !device.Get())
    return DIENUM_CONTINUE;
  DIDEVCAPS caps;
  std::memset(&caps, 0, sizeof caps);
  caps.dwSize = sizeof caps;
  if (device->GetCapabilities(&caps) != DI_OK) return DIENUM_CONTINUE;
  record.device = device.Detach();
  record.caps = caps;
  return DIENUM_STOP;
}

BOOL CALLBACK HCDXInput::EnumAxisProc(LPCDIDEVICEOBJECTINSTANCEW object, LPVOID ref) {
  DeviceConnection& record = *static_cast<DeviceConnection*>(ref);
  DIPROPRANGE range;
  std::memset(&range, 0, sizeof range);
  range.diph.dwSize = sizeof range;
  range.diph.dwHeaderSize = sizeof range.diph;
  range.diph.dwObj = object->dwType;
  range.diph.dwHow = DIPH_BYID;
  // Only the first axis reported is ever read, answer or not.
  if (record.device->GetProperty(DIPROP_RANGE, &range.diph) != DI_OK) return DIENUM_STOP;
  record.axisMin = range.lMin;
  record.axisMax = range.lMax;
  record.axisCentre = AxisMidpoint(range.lMin, range.lMax);
  record.rangeFound = 1;
  return DIENUM_STOP;
}

void HCDXInput::ReleaseConnection(DeviceConnection& record) {
  IDirectInputDevice8W* device = record.device;
  IDirectInput8W* directInput = record.directInput;
  ClearConnection(record);
  if (device) {
    device->Unacquire();
    device->SetEventNotification(nullptr);
    device->Release();
  }
  if (directInput) directInput->Release();
}

int HCDXInput::ReadState(DIJOYSTATE* state) {
  if (!connection.directInput) return 0;
  if ((this->*pollStep)() && connection.device->GetDeviceState(sizeof(DIJOYSTATE), state) == DI_OK) {
    readFailing = 0;
    return 1;
  }
  // Whichever read failed: an input loss takes the acquisition with it, and a device that
  // needs polling would otherwise stay deaf. One attempt per pass; the next reads again.
  acquireFailing = connection.device->Acquire() < 0;
  DWORD now = timeGetTime();
  if (!readFailing) {
    readFailing = 1;
    readFailStart = reconnectStamp = now;
  }
  reconnectDue = acquireFailing && now - readFailStart >= kLostMs && now - reconnectStamp >= kReconnectMs;
  return 0;
}

int HCDXInput::PollDevice() {
  HRESULT hr = connection.device->Poll();
  if (hr == DI_OK) return 1;
  if (hr != DI_NOEFFECT) return 0;
  pollStep = &HCDXInput::SkipPoll;  // the device needs no polling: never ask again
  return 1;
}

int HCDXInput::SkipPoll() { return 1; }
