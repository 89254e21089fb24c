// IDirectInputDevice8W over one controller of the model. Arguments are checked
// as DirectInput checks them; a well-formed call is counted by the model and
// answered with its scripted result.
#include "vjoy/ComServer.h"

#include <cstring>
#include <cwchar>

namespace vjoy {

namespace {

// The axes a controller reports, in order: its first axisCount rows.
struct AxisRow {
  const GUID* type;
  DWORD offset;
  const wchar_t* name;
};
// The row number serves as the axis's instance number and as its HID usage above 0x30, so
// reordering rows changes both. An axis count of 2 reports X and Y.
const AxisRow kAxes[] = {
    {&GUID_XAxis, DIJOFS_X, L"X Axis"},
    {&GUID_YAxis, DIJOFS_Y, L"Y Axis"},
    {&GUID_ZAxis, DIJOFS_Z, L"Z Axis"},
    {&GUID_RxAxis, DIJOFS_RX, L"X Rotation"},
    {&GUID_RyAxis, DIJOFS_RY, L"Y Rotation"},
    {&GUID_RzAxis, DIJOFS_RZ, L"Z Rotation"},
};
const int kMaxAxes = sizeof kAxes / sizeof kAxes[0];
const int kButtons = 32;  // every button of DIJOYSTATE

// GetDeviceState copies a VjState byte for byte into the caller's DIJOYSTATE, so a difference in
// size must stop the build.
static_assert(sizeof(VjState) == sizeof(DIJOYSTATE), "the model's state is a DIJOYSTATE");

// Six DWORDs, dwSize through dwPOVs.
const DWORD kDx3CapsSize = 24;  // DIDEVCAPS without the force-feedback fields

// The clamp keeps loops over axes inside kAxes: a scripted 9 becomes 6, and -1 becomes 0, as does
// an unknown device.
int AxisCount(int device) {
  VjDeviceInfo info;
  if (!VjGetInfo(device, &info)) return 0;
  if (info.axisCount < 0) return 0;
  return info.axisCount > kMaxAxes ? kMaxAxes : info.axisCount;
}

// The type sits in the low byte and the instance number above it: axis 1 is 0x102, button 3 is
// 0x304. AxisById compares against these same values.
DWORD AxisType(int axis) { return DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(axis); }
DWORD ButtonType(int button) { return DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(button); }

// `axis` indexes kAxes unchecked, so callers stay below AxisCount.
void DescribeAxis(int axis, DIDEVICEOBJECTINSTANCEW* out) {
  ZeroMemory(out, sizeof *out);
  out->dwSize = sizeof *out;
  out->guidType = *kAxes[axis].type;
  out->dwOfs = kAxes[axis].offset;
  out->dwType = AxisType(axis);
  out->dwFlags = DIDOI_ASPECTPOSITION;
  // The copy stops one short of the field, and the zeroing above supplies the terminator.
  wcsncpy(out->tszName, kAxes[axis].name, MAX_PATH - 1);
  out->wUsagePage = 0x01;  // HID generic desktop: X is usage 0x30, then Y, Z, Rx, Ry, Rz
  out->wUsage = static_cast<WORD>(0x30 + axis);
}

void DescribeButton(int button, DIDEVICEOBJECTINSTANCEW* out) {
  ZeroMemory(out, sizeof *out);
  out->dwSize = sizeof *out;
  out->guidType = GUID_Button;
  out->dwOfs = DIJOFS_BUTTON(button);
  out->dwType = ButtonType(button);
  // The name counts from 0 but the usage from 1: the first button is "Button 0" with usage 1.
  swprintf(out->tszName, MAX_PATH - 1, L"Button %d", button);
  out->wUsagePage = 0x09;  // HID buttons, numbered from 1
  out->wUsage = static_cast<WORD>(button + 1);
}

// EnumObjects' filter: DIDFT_ALL, or type bits that an object's type shares.
// None of our objects has an attribute (force feedback, output, ...), so a
// filter asking for one matches nothing.
bool ObjectMatches(DWORD objectType, DWORD filter) {
  // DIDFT_ALL is 0, so the bit test below would match nothing for it.
  if (filter == DIDFT_ALL) return true;
  if (filter & ~0xFFu) return false;
  // Sharing one bit is enough: DIDFT_AXIS covers relative and absolute axes and so matches our
  // absolute ones.
  return (DIDFT_GETTYPE(objectType) & filter) != 0;
}

// Index of the axis a DIPH_BYID dwObj names, -1 for a button, -2 for nothing.
int AxisById(int device, DWORD id) {
  // Type and instance fill the low 24 bits; attribute flags in the top byte are ignored.
  DWORD key = id & 0x00FFFFFF;
  // Only reported axes are searched: with two axes, the id of Z (0x202) ends at -2.
  for (int axis = 0; axis < AxisCount(device); ++axis)
    if (key == AxisType(axis)) return axis;
  for (int button = 0; button < kButtons; ++button)
    if (key == ButtonType(button)) return -1;
  return -2;
}

bool ValidCooperativeFlags(DWORD flags) {
  if (flags & ~(DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NOWINKEY))
    return false;
  DWORD sharing = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
  DWORD focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
  // Exactly one flag of each pair is required. Both together, or neither, equal none of the
  // accepted values.
  return (sharing == DISCL_EXCLUSIVE || sharing == DISCL_NONEXCLUSIVE) &&
         (focus == DISCL_FOREGROUND || focus == DISCL_BACKGROUND);
}

}  // namespace

// For an unknown controller object_ is -1, and each VjObjectCall made with it answers E_FAIL.
VirtualDevice::VirtualDevice(int device)
    : ComObject(IID_IDirectInputDevice8W), device_(device), object_(VjObjectOpen(device)) {
  ModuleObjectCreated(1);
}

VirtualDevice::~VirtualDevice() {
  // Takes the object's acquisition and event out of the model, so a later change no longer sets an
  // event its owner may have closed.
  VjObjectClose(object_);
  ModuleObjectCreated(-1);
}

STDMETHODIMP VirtualDevice::GetCapabilities(LPDIDEVCAPS caps) {
  if (!caps || (caps->dwSize != sizeof(DIDEVCAPS) && caps->dwSize != kDx3CapsSize)) return DIERR_INVALIDPARAM;
  HRESULT hr = VjDeviceCall(device_, VJ_CAPS);
  if (FAILED(hr)) return hr;
  // The caller's size is saved because the zeroing wipes it, and only that many bytes are cleared:
  // a 24-byte structure must not be overrun. The fields set below all lie within those 24 bytes.
  DWORD size = caps->dwSize;
  ZeroMemory(caps, size);
  caps->dwSize = size;
  caps->dwFlags = DIDC_ATTACHED;
  // The main type goes in the low byte, the subtype in the next.
  caps->dwDevType = DI8DEVTYPE_GAMEPAD | (DI8DEVTYPEGAMEPAD_STANDARD << 8);
  caps->dwAxes = static_cast<DWORD>(AxisCount(device_));
  caps->dwButtons = kButtons;
  caps->dwPOVs = 0;
  return hr;
}

STDMETHODIMP VirtualDevice::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, LPVOID ref, DWORD flags) {
  if (!callback) return DIERR_INVALIDPARAM;
  HRESULT hr = VjDeviceCall(device_, VJ_ENUM_OBJECTS);
  if (FAILED(hr)) return hr;
  // One structure serves every callback, so a callback must copy what it wants to keep.
  DIDEVICEOBJECTINSTANCEW object;
  // Read once, so a script that changes the count during the enumeration does not affect it. The
  // model's lock is free while callbacks run, and they may call the device.
  int axes = AxisCount(device_);
  for (int axis = 0; axis < axes; ++axis) {
    if (!ObjectMatches(AxisType(axis), flags)) continue;
    DescribeAxis(axis, &object);
    // Stopping early is not a failure: the scripted success code is returned.
    if (callback(&object, ref) == DIENUM_STOP) return hr;
  }
  for (int button = 0; button < kButtons; ++button) {
    if (!ObjectMatches(ButtonType(button), flags)) continue;
    DescribeButton(button, &object);
    if (callback(&object, ref) == DIENUM_STOP) return hr;
  }
  return hr;
}

STDMETHODIMP VirtualDevice::GetProperty(REFGUID property, LPDIPROPHEADER header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  // DirectInput's own properties are small integers in the GUID pointer.
  if (&property == &DIPROP_JOYSTICKID) return GetJoystickId(header);
  // Addresses are compared, not contents: reading a GUID at such a small address would fault.
  if (&property != &DIPROP_RANGE) return DIERR_UNSUPPORTED;
  if (header->dwSize != sizeof(DIPROPRANGE)) return DIERR_INVALIDPARAM;
  if (header->dwHow != DIPH_BYID) return DIERR_UNSUPPORTED;
  int axis = AxisById(device_, header->dwObj);
  if (axis == -2) return DIERR_OBJECTNOTFOUND;
  // A button exists but has no range, hence a different answer from an unknown object.
  if (axis == -1) return DIERR_UNSUPPORTED;
  // Asked only once the request names a reported axis, so refused requests are not counted.
  HRESULT hr = VjDeviceCall(device_, VJ_RANGE);
  if (FAILED(hr)) return hr;
  VjDeviceInfo info;
  if (!VjGetInfo(device_, &info)) return DIERR_OBJECTNOTFOUND;
  // The header is the first member of DIPROPRANGE, and the dwSize check above established that the
  // caller declared the whole structure.
  DIPROPRANGE* range = reinterpret_cast<DIPROPRANGE*>(header);
  range->lMin = info.axisMin;
  range->lMax = info.axisMax;
  return hr;
}

// A property of the whole device: DIPH_DEVICE with no object.
HRESULT VirtualDevice::GetJoystickId(LPDIPROPHEADER header) {
  if (header->dwSize != sizeof(DIPROPDWORD)) return DIERR_INVALIDPARAM;
  if (header->dwHow != DIPH_DEVICE || header->dwObj != 0) return DIERR_INVALIDPARAM;
  HRESULT hr = VjDeviceCall(device_, VJ_JOYSTICK_ID);
  if (FAILED(hr)) return hr;
  VjDeviceInfo info;
  if (!VjGetInfo(device_, &info)) return DIERR_OBJECTNOTFOUND;
  // The id is passed on as scripted, even one the joy functions would refuse; a negative id
  // arrives as its unsigned bit pattern.
  reinterpret_cast<DIPROPDWORD*>(header)->dwData = static_cast<DWORD>(info.joystickId);
  return hr;
}

STDMETHODIMP VirtualDevice::SetDataFormat(LPCDIDATAFORMAT format) {
  if (!format || format->dwSize != sizeof(DIDATAFORMAT) || format->dwObjSize != sizeof(DIOBJECTDATAFORMAT))
    return DIERR_INVALIDPARAM;
  // Only the standard joystick format (an 80-byte DIJOYSTATE) is offered.
  if (format->dwDataSize != sizeof(DIJOYSTATE)) return DIERR_INVALIDPARAM;
  HRESULT hr = VjObjectCall(object_, VJ_SET_DATA_FORMAT, nullptr, nullptr);
  // Acquire depends on this. A later refused call leaves it set, so the earlier format still
  // counts.
  if (SUCCEEDED(hr)) formatSet_ = true;
  return hr;
}

STDMETHODIMP VirtualDevice::SetCooperativeLevel(HWND window, DWORD flags) {
  if (!ValidCooperativeFlags(flags)) return DIERR_INVALIDPARAM;
  // As DirectInput does: no window only for background, non-exclusive use.
  bool windowOptional = flags == (DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  // A window that is given must exist; a missing one is accepted only for that exact flag pair, so
  // adding DISCL_NOWINKEY makes a window necessary.
  if (window ? !IsWindow(window) : !windowOptional) return E_HANDLE;
  // Noted before the result is asked for, so the window is recorded even when the script refuses
  // the call.
  VjNoteWindow(device_, reinterpret_cast<uintptr_t>(window));
  return VjDeviceCall(device_, VJ_COOPERATIVE);
}

STDMETHODIMP VirtualDevice::Acquire() {
  // Answered here without the model: the attempt is not counted, and it hides DIERR_UNPLUGGED.
  if (!formatSet_) return DIERR_INVALIDPARAM;
  return VjObjectCall(object_, VJ_ACQUIRE, nullptr, nullptr);
}

STDMETHODIMP VirtualDevice::Unacquire() { return VjObjectCall(object_, VJ_UNACQUIRE, nullptr, nullptr); }

// Shares the single loss report with GetDeviceState: whichever is called first after a loss gets
// DIERR_INPUTLOST, the other then DIERR_NOTACQUIRED.
STDMETHODIMP VirtualDevice::Poll() { return VjObjectCall(object_, VJ_POLL, nullptr, nullptr); }

STDMETHODIMP VirtualDevice::GetDeviceState(DWORD size, LPVOID data) {
  if (!data || size != sizeof(DIJOYSTATE)) return DIERR_INVALIDPARAM;
  VjState state;
  HRESULT hr = VjObjectCall(object_, VJ_GET_STATE, nullptr, &state);
  // `state` is uninitialised until the model answers DI_OK, so a test for mere success could copy
  // garbage to the caller.
  if (hr == DI_OK) std::memcpy(data, &state, sizeof state);
  return hr;
}

STDMETHODIMP VirtualDevice::SetEventNotification(HANDLE event) {
  // A null event clears the notification; the model makes that distinction.
  return VjObjectCall(object_, VJ_NOTIFY, event, nullptr);
}

// From here on the answers are fixed: the methods do not ask the model, so they cannot be scripted
// and do not show in calls.
STDMETHODIMP VirtualDevice::SetProperty(REFGUID, LPCDIPROPHEADER) { return DIERR_UNSUPPORTED; }
STDMETHODIMP VirtualDevice::GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) { return E_NOTIMPL; }
STDMETHODIMP VirtualDevice::GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW, DWORD, DWORD) { return E_NOTIMPL; }
STDMETHODIMP VirtualDevice::GetDeviceInfo(LPDIDEVICEINSTANCEW) { return E_NOTIMPL; }
STDMETHODIMP VirtualDevice::RunControlPanel(HWND, DWORD) { return DIERR_UNSUPPORTED; }
STDMETHODIMP VirtualDevice::Initialize(HINSTANCE, DWORD, REFGUID) { return E_NOTIMPL; }
STDMETHODIMP VirtualDevice::CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT* out, LPUNKNOWN) {
  // A failed creation must not leave a stray pointer that the caller might release.
  if (out) *out = nullptr;
  return DIERR_UNSUPPORTED;
}
// Refused without calling the callback, which differs from a successful enumeration that finds no
// effects.
STDMETHODIMP VirtualDevice::EnumEffects(LPDIENUMEFFECTSCALLBACKW, LPVOID, DWORD) { return DIERR_UNSUPPORTED; }
STDMETHODIMP VirtualDevice::GetEffectInfo(LPDIEFFECTINFOW, REFGUID) { return DIERR_UNSUPPORTED; }
STDMETHODIMP VirtualDevice::GetForceFeedbackState(LPDWORD) { return DIERR_UNSUPPORTED; }
STDMETHODIMP VirtualDevice::SendForceFeedbackCommand(DWORD) { return DIERR_UNSUPPORTED; }
STDMETHODIMP VirtualDevice::EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) {
  return DIERR_UNSUPPORTED;
}
STDMETHODIMP VirtualDevice::Escape(LPDIEFFESCAPE) { return DIERR_UNSUPPORTED; }
STDMETHODIMP VirtualDevice::SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) { return E_NOTIMPL; }
STDMETHODIMP VirtualDevice::EnumEffectsInFile(LPCWSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) {
  return DIERR_UNSUPPORTED;
}
STDMETHODIMP VirtualDevice::WriteEffectToFile(LPCWSTR, DWORD, LPDIFILEEFFECT, DWORD) { return DIERR_UNSUPPORTED; }
STDMETHODIMP VirtualDevice::BuildActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD) { return E_NOTIMPL; }
STDMETHODIMP VirtualDevice::SetActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD) { return E_NOTIMPL; }
STDMETHODIMP VirtualDevice::GetImageInfo(LPDIDEVICEIMAGEINFOHEADERW) { return E_NOTIMPL; }

}  // namespace vjoy
