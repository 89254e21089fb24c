// IDirectInput8W over the model: enumerates its controllers in order and makes
// device objects for them.
#include "vjoy/ComServer.h"

#include <cwchar>
#include <new>

namespace vjoy {

namespace {

const DWORD kKnownEnumFlags = DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK | DIEDFL_INCLUDEALIASES |
                              DIEDFL_INCLUDEPHANTOMS | DIEDFL_INCLUDEHIDDEN;
// Type in the low byte, subtype in the next. It must agree with the dwDevType that
// VirtualDevice::GetCapabilities reports.
const DWORD kGamepadType = DI8DEVTYPE_GAMEPAD | (DI8DEVTYPEGAMEPAD_STANDARD << 8);

// A class (DI8DEVCLASS_*) or a type (DI8DEVTYPE_*); anything else is refused.
bool KnownDeviceFilter(DWORD type) {
  // Classes run from 0 to 4 and types from 0x11 to 0x1C, so values such as 5 or 0x10 in the gap
  // are refused.
  return type <= DI8DEVCLASS_GAMECTRL || (type >= DI8DEVTYPE_DEVICE && type <= DI8DEVTYPE_SUPPLEMENTAL);
}

// Every virtual controller is an attached game pad without force feedback.
bool FilterYieldsGamepads(DWORD type, DWORD flags) {
  if (flags & DIEDFL_FORCEFEEDBACK) return false;
  // A known filter for something else, such as keyboards, is valid and simply lists nothing.
  return type == DI8DEVCLASS_ALL || type == DI8DEVCLASS_GAMECTRL || type == DI8DEVTYPE_GAMEPAD;
}

bool Attached(int device) {
  VjDeviceInfo info;
  // The order matters: info is filled only when VjGetInfo succeeds. An unknown index counts as not
  // attached.
  return VjGetInfo(device, &info) && info.attached;
}

void DescribeDevice(int device, DIDEVICEINSTANCEW* out) {
  ZeroMemory(out, sizeof *out);
  out->dwSize = sizeof *out;
  out->guidInstance = InstanceGuid(device);
  out->guidProduct = kProductGuid;
  out->dwDevType = kGamepadType;
  // Names count from 1, so device 0 is "zvjoy virtual controller 1".
  swprintf(out->tszInstanceName, MAX_PATH - 1, L"zvjoy virtual controller %d", device + 1);
  VjProductName(device, out->tszProductName, MAX_PATH);
  out->wUsagePage = 0x01;  // HID generic desktop
  out->wUsage = 0x05;      // game pad
}

}  // namespace

VirtualDirectInput::VirtualDirectInput() : ComObject(IID_IDirectInput8W) {
  ModuleObjectCreated(1);
  VjDirectInputCreated(1);
}

VirtualDirectInput::~VirtualDirectInput() {
  VjDirectInputCreated(-1);
  ModuleObjectCreated(-1);
}

STDMETHODIMP VirtualDirectInput::Initialize(HINSTANCE module, DWORD version) {
  if (!module) return DIERR_INVALIDPARAM;
  if (version < 0x0800) return DIERR_OLDDIRECTINPUTVERSION;
  if (version > 0x0800) return DIERR_BETADIRECTINPUTVERSION;
  HRESULT hr = VjGlobalCall(VJ_INITIALIZE);
  // EnumDevices and CreateDevice answer DIERR_NOTINITIALIZED until this is set; GetDeviceStatus
  // does not ask for it.
  if (SUCCEEDED(hr)) initialized_ = true;
  return hr;
}

STDMETHODIMP VirtualDirectInput::EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKW callback, LPVOID ref,
                                             DWORD flags) {
  if (!initialized_) return DIERR_NOTINITIALIZED;
  if (!callback || !KnownDeviceFilter(type) || (flags & ~kKnownEnumFlags)) return DIERR_INVALIDPARAM;
  HRESULT hr = VjGlobalCall(VJ_ENUM_DEVICES);
  if (FAILED(hr)) return hr;
  // Counted by the model, but returns before VjEnumBegin, so the scripted delay and hold do not
  // apply.
  if (!FilterYieldsGamepads(type, flags)) return hr;
  VjEnumBegin();
  // Ends the enumeration however the loop is left, keeping VjEnumsUnderWay balanced.
  struct Ended {
    ~Ended() { VjEnumEnd(); }
  } ended;
  // The model is not locked while the callback runs: it creates devices.
  int count = VjDeviceCount();
  // The count is taken after VjEnumBegin, so controllers added during a delay or hold are listed,
  // while those added by a callback wait for the next enumeration.
  for (int device = 0; device < count; ++device) {
    if (!Attached(device)) continue;  // an unplugged controller is not listed
    DIDEVICEINSTANCEW instance;
    DescribeDevice(device, &instance);
    if (callback(&instance, ref) == DIENUM_STOP) break;
  }
  return hr;
}

STDMETHODIMP VirtualDirectInput::CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8W* out, LPUNKNOWN outer) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!initialized_) return DIERR_NOTINITIALIZED;
  if (outer) return DIERR_NOAGGREGATION;
  int device = DeviceFromGuid(guid);
  if (device < 0 || device >= VjDeviceCount()) return DIERR_DEVICENOTREG;
  // An unplugged controller keeps its index and passes the check above; its refusal comes from the
  // model here.
  HRESULT hr = VjDeviceCall(device, VJ_CREATE);
  if (FAILED(hr)) return hr;
  // The nothrow form turns a failed allocation into an HRESULT, as no exception may cross a COM
  // interface.
  VirtualDevice* object = new (std::nothrow) VirtualDevice(device);
  if (!object) return DIERR_OUTOFMEMORY;
  *out = object;
  return hr;
}

STDMETHODIMP VirtualDirectInput::GetDeviceStatus(REFGUID instance) {
  int device = DeviceFromGuid(instance);
  if (device < 0 || device >= VjDeviceCount()) return DIERR_DEVICENOTREG;
  // DI_NOTATTACHED is a success code, so callers must compare with DI_OK instead of using
  // SUCCEEDED.
  return Attached(device) ? DI_OK : DI_NOTATTACHED;
}

// Like the other fixed refusals below, this does not consult the model and is not counted.
STDMETHODIMP VirtualDirectInput::RunControlPanel(HWND, DWORD) { return DIERR_UNSUPPORTED; }
STDMETHODIMP VirtualDirectInput::FindDevice(REFGUID, LPCWSTR, LPGUID) { return DIERR_UNSUPPORTED; }
STDMETHODIMP VirtualDirectInput::EnumDevicesBySemantics(LPCWSTR, LPDIACTIONFORMATW, LPDIENUMDEVICESBYSEMANTICSCBW,
                                                        LPVOID, DWORD) {
  return DIERR_UNSUPPORTED;
}
STDMETHODIMP VirtualDirectInput::ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSW, DWORD,
                                                  LPVOID) {
  return DIERR_UNSUPPORTED;
}

}  // namespace vjoy
