// IDirectInputDevice8W over one controller of the model. Arguments are checked
// as DirectInput checks them; a well-formed call is counted by the model and
// answered with its scripted result.
#include "vjoy/ComServer.h"

#include <cstring>
#include <cwchar>

namespace vjoy {

namespace {

// The axes a controller may have, in the state's order: VjShape::axes says which.
struct AxisRow {
  const GUID* type;
  // Byte offset of the axis in DIJOYSTATE, from 0 for X to 20 for Rz; FindObject matches it when
  // an object is named by DIPH_BYOFFSET.
  DWORD offset;
  const wchar_t* name;
};
// Row a must describe bit a of VjShape::axes. DescribeAxis also derives the HID usage from the
// row's index, so a reordered table would pair names and offsets with the wrong usages and ranges.
const AxisRow kAxes[VJ_AXIS_COUNT] = {
    {&GUID_XAxis, DIJOFS_X, L"X Axis"},
    {&GUID_YAxis, DIJOFS_Y, L"Y Axis"},
    {&GUID_ZAxis, DIJOFS_Z, L"Z Axis"},
    {&GUID_RxAxis, DIJOFS_RX, L"X Rotation"},
    {&GUID_RyAxis, DIJOFS_RY, L"Y Rotation"},
    {&GUID_RzAxis, DIJOFS_RZ, L"Z Rotation"},
};
const int kButtons = 32;  // every button of DIJOYSTATE
const int kMaxPovs = 4;

// GetDeviceState copies a VjState over the caller's DIJOYSTATE byte for byte. This checks the size
// only; the field order has to be kept by hand.
static_assert(sizeof(VjState) == sizeof(DIJOYSTATE), "the model's state is a DIJOYSTATE");

const DWORD kDx3CapsSize = 24;  // DIDEVCAPS without the force-feedback fields

// Gives a private copy of the shape, cleaned so that callers can loop and index without further
// checks. An unknown index yields an all-zero shape: no axes and no points of view.
VjShape ShapeOf(int device) {
  VjDeviceInfo info;
  if (!VjGetInfo(device, &info)) {
    std::memset(&info.shape, 0, sizeof info.shape);
    return info.shape;
  }
  // Drops bits that name no axis: with six axes the mask is 0x3F, so 0xFF becomes 0x3F.
  info.shape.axes &= (1u << VJ_AXIS_COUNT) - 1;
  // The state has room for four points of view. A fifth would get offset 32 + 4 * 4 = 48, which is
  // already button 0, and FindObject could no longer tell them apart.
  if (info.shape.povs < 0) info.shape.povs = 0;
  if (info.shape.povs > kMaxPovs) info.shape.povs = kMaxPovs;
  return info.shape;
}

bool HasAxis(const VjShape& shape, int axis) { return (shape.axes >> axis & 1) != 0; }

// Instances are numbered in order over the axes the controller has, as the platform numbers them.
int AxisInstance(const VjShape& shape, int axis) {
  // Counts the axes present below this one. With X, Y and Rz (axes 0x23), Rz is axis 5 but
  // instance 2. Passing VJ_AXIS_COUNT gives the total, 3 here, which is how GetCapabilities counts
  // axes.
  int instance = 0;
  for (int a = 0; a < axis; ++a) instance += HasAxis(shape, a);
  return instance;
}

// The low byte holds the kind of object and the bits above it the instance, so an absolute axis
// (0x02) with instance 2 is 0x202. EnumObjects reports these values and FindObject rebuilds them
// to match an id, so both must go through these helpers.
DWORD AxisType(const VjShape& shape, int axis) { return DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(AxisInstance(shape, axis)); }
DWORD PovType(int pov) { return DIDFT_POV | DIDFT_MAKEINSTANCE(pov); }
DWORD ButtonType(int button) { return DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(button); }

// The axis must be one the shape has, as its instance number is counted from the shape. The whole
// structure is cleared first, so fields not set here read as zero.
void DescribeAxis(const VjShape& shape, int axis, DIDEVICEOBJECTINSTANCEW* out) {
  ZeroMemory(out, sizeof *out);
  out->dwSize = sizeof *out;
  out->guidType = *kAxes[axis].type;
  out->dwOfs = kAxes[axis].offset;
  out->dwType = AxisType(shape, axis);
  out->dwFlags = DIDOI_ASPECTPOSITION;
  // Copying at most MAX_PATH - 1 characters leaves the last one as ZeroMemory set it, so the name
  // is terminated.
  wcsncpy(out->tszName, kAxes[axis].name, MAX_PATH - 1);
  out->wUsagePage = 0x01;  // HID generic desktop: X is usage 0x30, then Y, Z, Rx, Ry, Rz
  out->wUsage = static_cast<WORD>(0x30 + axis);
}

void DescribePov(int pov, DIDEVICEOBJECTINSTANCEW* out) {
  ZeroMemory(out, sizeof *out);
  out->dwSize = sizeof *out;
  out->guidType = GUID_POV;
  out->dwOfs = DIJOFS_POV(pov);
  out->dwType = PovType(pov);
  swprintf(out->tszName, MAX_PATH - 1, L"Hat Switch %d", pov);
  out->wUsagePage = 0x01;
  out->wUsage = 0x39;  // HID hat switch
}

// Instance and name count from 0 but the HID usage from 1: button 0 is "Button 0" at offset 48
// with usage 1.
void DescribeButton(int button, DIDEVICEOBJECTINSTANCEW* out) {
  ZeroMemory(out, sizeof *out);
  out->dwSize = sizeof *out;
  out->guidType = GUID_Button;
  out->dwOfs = DIJOFS_BUTTON(button);
  out->dwType = ButtonType(button);
  swprintf(out->tszName, MAX_PATH - 1, L"Button %d", button);
  out->wUsagePage = 0x09;  // HID buttons, numbered from 1
  out->wUsage = static_cast<WORD>(button + 1);
}

// EnumObjects' filter: DIDFT_ALL, or type bits that an object's type shares.
// None of our objects has an attribute (force feedback, output, ...), so a
// filter asking for one matches nothing.
bool ObjectMatches(DWORD objectType, DWORD filter) {
  // DIDFT_ALL is 0 and shares no bit with any type, so it has to be tested before the mask below.
  if (filter == DIDFT_ALL) return true;
  if (filter & ~0xFFu) return false;
  // One common bit is enough: DIDFT_AXIS (0x03) covers relative and absolute axes and so matches
  // our 0x02, and DIDFT_BUTTON (0x0C) matches a push button's 0x04.
  return (DIDFT_GETTYPE(objectType) & filter) != 0;
}

// What a property header or GetObjectInfo names: an axis (its index), a point of view,
// a button, or nothing the controller has.
enum { kNoObject = -3, kPovObject = -2, kButtonObject = -1 };
struct NamedObject {
  // Axis indexes are zero or more and the other kinds negative, so callers tell an axis by the
  // sign and may then index the shape's arrays with it.
  int kind;  // an axis index, or one of the above
  int index;  // of the point of view or button
};

// dwObj by DIPH_BYID (an object's type), or by DIPH_BYOFFSET (its offset in the
// standard format, the only one offered: valid once it is set).
NamedObject FindObject(const VjShape& shape, DWORD obj, DWORD how, bool formatSet) {
  if (how == DIPH_BYOFFSET && !formatSet) return {kNoObject, 0};
  // The top byte of an object type carries attribute flags, which take no part in the identity.
  DWORD key = obj & 0x00FFFFFF;
  // Callers admit only DIPH_BYID and DIPH_BYOFFSET; anything but the first is taken as an offset
  // here. With X, Y and Rz present, id 0x202 and offset 20 both find axis 5, while offset 8 (Z)
  // matches nothing and falls through to kNoObject.
  for (int axis = 0; axis < VJ_AXIS_COUNT; ++axis)
    if (HasAxis(shape, axis) && key == (how == DIPH_BYID ? AxisType(shape, axis) : kAxes[axis].offset))
      return {axis, 0};
  for (int pov = 0; pov < shape.povs; ++pov)
    if (key == (how == DIPH_BYID ? PovType(pov) : DIJOFS_POV(pov))) return {kPovObject, pov};
  for (int button = 0; button < kButtons; ++button)
    if (key == (how == DIPH_BYID ? ButtonType(button) : DIJOFS_BUTTON(button))) return {kButtonObject, button};
  return {kNoObject, 0};
}

bool ValidCooperativeFlags(DWORD flags) {
  if (flags & ~(DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NOWINKEY))
    return false;
  // Each pair is masked and compared with its single flags, so exactly one of the two must be set:
  // both together, or neither, equals no single flag and is refused.
  DWORD sharing = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
  DWORD focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
  return (sharing == DISCL_EXCLUSIVE || sharing == DISCL_NONEXCLUSIVE) &&
         (focus == DISCL_FOREGROUND || focus == DISCL_BACKGROUND);
}

}  // namespace

// The model keeps acquisition and notification per object, so each device opens its own and two
// devices on one controller do not share them. The destructor undoes both steps.
VirtualDevice::VirtualDevice(int device)
    : ComObject(IID_IDirectInputDevice8W), device_(device), object_(VjObjectOpen(device)) {
  ModuleObjectCreated(1);
}

VirtualDevice::~VirtualDevice() {
  VjObjectClose(object_);
  ModuleObjectCreated(-1);
}

STDMETHODIMP VirtualDevice::GetCapabilities(LPDIDEVCAPS caps) {
  if (!caps || (caps->dwSize != sizeof(DIDEVCAPS) && caps->dwSize != kDx3CapsSize)) return DIERR_INVALIDPARAM;
  HRESULT hr = VjDeviceCall(device_, VJ_CAPS);
  if (FAILED(hr)) return hr;
  VjShape shape = ShapeOf(device_);
  // The caller's size is saved because clearing wipes dwSize, and only that many bytes are cleared
  // so a 24-byte structure is not overrun. Every field set below lies within those 24 bytes.
  DWORD size = caps->dwSize;
  ZeroMemory(caps, size);
  caps->dwSize = size;
  caps->dwFlags = DIDC_ATTACHED;
  caps->dwDevType = DI8DEVTYPE_GAMEPAD | (DI8DEVTYPEGAMEPAD_STANDARD << 8);
  caps->dwAxes = static_cast<DWORD>(AxisInstance(shape, VJ_AXIS_COUNT));
  caps->dwButtons = kButtons;
  caps->dwPOVs = static_cast<DWORD>(shape.povs);
  return hr;
}

STDMETHODIMP VirtualDevice::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, LPVOID ref, DWORD flags) {
  if (!callback) return DIERR_INVALIDPARAM;
  HRESULT hr = VjDeviceCall(device_, VJ_ENUM_OBJECTS);
  if (FAILED(hr)) return hr;
  // One copy serves the whole enumeration, so instance numbers stay consistent even if the script
  // changes the shape while callbacks run.
  VjShape shape = ShapeOf(device_);
  // Reused for every object: a callback must copy what it wants to keep. A DIENUM_STOP ends the
  // whole enumeration, not just the current kind, and still answers the success result.
  DIDEVICEOBJECTINSTANCEW object;
  for (int axis = 0; axis < VJ_AXIS_COUNT; ++axis) {
    if (!HasAxis(shape, axis) || !ObjectMatches(AxisType(shape, axis), flags)) continue;
    DescribeAxis(shape, axis, &object);
    if (callback(&object, ref) == DIENUM_STOP) return hr;
  }
  for (int pov = 0; pov < shape.povs; ++pov) {
    if (!ObjectMatches(PovType(pov), flags)) continue;
    DescribePov(pov, &object);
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
  if (&property != &DIPROP_RANGE) return DIERR_UNSUPPORTED;
  if (header->dwSize != sizeof(DIPROPRANGE)) return DIERR_INVALIDPARAM;
  if (header->dwHow != DIPH_BYID && header->dwHow != DIPH_BYOFFSET) return DIERR_UNSUPPORTED;
  VjShape shape = ShapeOf(device_);
  NamedObject named = FindObject(shape, header->dwObj, header->dwHow, formatSet_);
  if (named.kind == kNoObject) return DIERR_OBJECTNOTFOUND;
  // Points of view and buttons exist but have no range. They are turned away before the model is
  // asked, so VJ_RANGE counts only queries about an axis.
  if (named.kind < 0) return DIERR_UNSUPPORTED;
  HRESULT hr = VjDeviceCall(device_, VJ_RANGE);
  if (FAILED(hr)) return hr;
  // VJ_RANGE's result applies to every axis, while this mask singles some out: 0x04 refuses Z
  // alone. The refused query has already been counted.
  if (shape.rangeRefused >> named.kind & 1) return DIERR_UNSUPPORTED;
  // The header is the first member of DIPROPRANGE, and the dwSize check above established that the
  // caller's structure is the full one.
  DIPROPRANGE* range = reinterpret_cast<DIPROPRANGE*>(header);
  range->lMin = shape.axisMin[named.kind];
  range->lMax = shape.axisMax[named.kind];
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
  reinterpret_cast<DIPROPDWORD*>(header)->dwData = static_cast<DWORD>(info.joystickId);
  return hr;
}

STDMETHODIMP VirtualDevice::SetDataFormat(LPCDIDATAFORMAT format) {
  if (!format || format->dwSize != sizeof(DIDATAFORMAT) || format->dwObjSize != sizeof(DIOBJECTDATAFORMAT))
    return DIERR_INVALIDPARAM;
  // Only the standard joystick format (an 80-byte DIJOYSTATE) is offered.
  if (format->dwDataSize != sizeof(DIJOYSTATE)) return DIERR_INVALIDPARAM;
  HRESULT hr = VjObjectCall(object_, VJ_SET_DATA_FORMAT, nullptr, nullptr);
  // Opens Acquire and lookups by offset. A later failing call does not clear it.
  if (SUCCEEDED(hr)) formatSet_ = true;
  return hr;
}

STDMETHODIMP VirtualDevice::SetCooperativeLevel(HWND window, DWORD flags) {
  if (!ValidCooperativeFlags(flags)) return DIERR_INVALIDPARAM;
  // As DirectInput does: no window only for background, non-exclusive use.
  bool windowOptional = flags == (DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  // A window that is given must exist, whatever the flags; a null one passes only with exactly the
  // optional combination.
  if (window ? !IsWindow(window) : !windowOptional) return E_HANDLE;
  // Noted before the scripted result is asked for, so the model records the window even when the
  // call is then refused.
  VjNoteWindow(device_, reinterpret_cast<uintptr_t>(window));
  return VjDeviceCall(device_, VJ_COOPERATIVE);
}

STDMETHODIMP VirtualDevice::Acquire() {
  // Answered here without reaching the model, so an Acquire before the format is set is not
  // counted.
  if (!formatSet_) return DIERR_INVALIDPARAM;
  return VjObjectCall(object_, VJ_ACQUIRE, nullptr, nullptr);
}

STDMETHODIMP VirtualDevice::Unacquire() { return VjObjectCall(object_, VJ_UNACQUIRE, nullptr, nullptr); }

STDMETHODIMP VirtualDevice::Poll() { return VjObjectCall(object_, VJ_POLL, nullptr, nullptr); }

STDMETHODIMP VirtualDevice::GetDeviceState(DWORD size, LPVOID data) {
  if (!data || size != sizeof(DIJOYSTATE)) return DIERR_INVALIDPARAM;
  VjState state;
  HRESULT hr = VjObjectCall(object_, VJ_GET_STATE, nullptr, &state);
  // Tests for DI_OK rather than SUCCEEDED because the model fills the state only then; otherwise
  // the local is uninitialised and the caller's buffer must stay untouched.
  if (hr == DI_OK) std::memcpy(data, &state, sizeof state);
  return hr;
}

STDMETHODIMP VirtualDevice::SetEventNotification(HANDLE event) {
  return VjObjectCall(object_, VJ_NOTIFY, event, nullptr);
}

// The fixed refusals here and below bypass the model: they are neither counted nor scriptable.
// DIERR_UNSUPPORTED and E_NOTIMPL are the same value, so callers cannot tell them apart.
STDMETHODIMP VirtualDevice::SetProperty(REFGUID, LPCDIPROPHEADER) { return DIERR_UNSUPPORTED; }
STDMETHODIMP VirtualDevice::GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) { return E_NOTIMPL; }
STDMETHODIMP VirtualDevice::GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW object, DWORD obj, DWORD how) {
  // The full size is required because the Describe functions clear and fill the whole structure.
  if (!object || object->dwSize != sizeof(DIDEVICEOBJECTINSTANCEW)) return DIERR_INVALIDPARAM;
  if (how != DIPH_BYID && how != DIPH_BYOFFSET) return DIERR_INVALIDPARAM;
  VjShape shape = ShapeOf(device_);
  NamedObject named = FindObject(shape, obj, how, formatSet_);
  if (named.kind == kNoObject) return DIERR_OBJECTNOTFOUND;
  // Asked only once the object is found, so VJ_OBJECT_INFO does not count lookups of objects the
  // controller lacks.
  HRESULT hr = VjDeviceCall(device_, VJ_OBJECT_INFO);
  if (FAILED(hr)) return hr;
  if (named.kind >= 0)
    DescribeAxis(shape, named.kind, object);
  else if (named.kind == kPovObject)
    DescribePov(named.index, object);
  else
    DescribeButton(named.index, object);
  return hr;
}
STDMETHODIMP VirtualDevice::GetDeviceInfo(LPDIDEVICEINSTANCEW) { return E_NOTIMPL; }
STDMETHODIMP VirtualDevice::RunControlPanel(HWND, DWORD) { return DIERR_UNSUPPORTED; }
STDMETHODIMP VirtualDevice::Initialize(HINSTANCE, DWORD, REFGUID) { return E_NOTIMPL; }
STDMETHODIMP VirtualDevice::CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT* out, LPUNKNOWN) {
  // Cleared even though the call fails, so the caller is not left with a stale pointer.
  if (out) *out = nullptr;
  return DIERR_UNSUPPORTED;
}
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
