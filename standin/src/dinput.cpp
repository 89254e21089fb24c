// COM apartments and DirectInput 8 of the native stand-in. The objects keep the
// platform's reference counting and call order rules (initialise before use, a data
// format before Acquire, acquired before Poll and GetDeviceState); every result beyond
// those rules comes from the virtual controller model, which the tests script.
#include <dinput.h>
#include <objbase.h>

#include <atomic>
#include <cstring>
#include <cwchar>

#include "vjoy/VirtualControllers.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID CLSID_DirectInput8 = {0x25E609E4, 0xB259, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID IID_IDirectInput8W = {0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID IID_IDirectInputDevice8W = {0x54D41081, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
const GUID GUID_XAxis = {0xA36D02E0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_YAxis = {0xA36D02E1, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

// Six axes, two sliders, four points of view and 32 buttons, at their DIJOYSTATE offsets.
struct JoystickObjects {
  // 8 axis entries (six axes and two sliders), 4 points of view and 32 buttons make 44, the count
  // repeated in c_dfDIJoystick. Change both together.
  DIOBJECTDATAFORMAT objects[44];
  JoystickObjects() {
    int n = 0;
    // Axes take offsets 0 to 28 in steps of 4, points of view 32 to 44, and buttons 48 to 79, one
    // byte each. Only X and Y name a GUID; a null one accepts any object of the given type.
    for (DWORD i = 0; i < 8; ++i) objects[n++] = {i == 0 ? &GUID_XAxis : i == 1 ? &GUID_YAxis : nullptr, i * 4,
                                                  DIDFT_AXIS, 0};
    for (DWORD i = 0; i < 4; ++i) objects[n++] = {nullptr, 32 + i * 4, DIDFT_POV, 0};
    for (DWORD i = 0; i < 32; ++i) objects[n++] = {nullptr, 48 + i, DIDFT_BUTTON, 0};
  }
};
// c_dfDIJoystick stores the address of this table, so it must live as long as the program. The
// constructor fills it during start-up.
JoystickObjects joystickObjects;

// Instance GUIDs of the virtual controllers carry their index in Data1.
const uint32_t kInstanceTag = 0x5A560000u;
GUID InstanceGuid(int index) {
  return {kInstanceTag + static_cast<uint32_t>(index), 0x7A76, 0x4A4F, {'V', 'J', 'O', 'Y', 0, 0, 0, 0}};
}
// Copies Data1 into the expected GUID so that the comparison covers the remaining fields, then
// checks Data1 by range. Returns -1 for a foreign GUID. A result of 0 or more does not prove that
// the controller exists, so callers also compare it with VjDeviceCount.
int InstanceIndex(REFGUID guid) {
  GUID expected = InstanceGuid(0);
  expected.Data1 = guid.Data1;
  if (guid != expected || guid.Data1 < kInstanceTag || guid.Data1 >= kInstanceTag + 0x10000u) return -1;
  return static_cast<int>(guid.Data1 - kInstanceTag);
}

// Reference counting and QueryInterface for an object offering one interface.
template <class Interface, const IID& kIid>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == kIid) {
      // The returned pointer counts as a new reference, which the caller has to release.
      AddRef();
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local because the object, refs_ included, is gone after the delete. The atomic
    // decrement lets exactly one thread see zero.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // Protected, so outside code cannot delete an object and has to go through Release. Virtual, so
  // that delete this runs the derived destructor, which reports the object's end to the model.
  virtual ~ComObject() = default;

 private:
  // Starts at one: the creator owns the first reference, and CreateDevice and CoCreateInstance
  // hand it to their caller without another AddRef.
  std::atomic<ULONG> refs_{1};
};

// One virtual controller, addressed by index. Most working methods check arguments and call order
// here, then ask the model through VjDeviceCall, so a test can script the result. The order is
// SetDataFormat, Acquire, then Poll and GetDeviceState.
class Device final : public ComObject<IDirectInputDevice8W, IID_IDirectInputDevice8W> {
 public:
  explicit Device(int index) : index_(index) { VjObjectCreated(index_, 1); }
  ~Device() override { VjObjectCreated(index_, -1); }

  HRESULT STDMETHODCALLTYPE GetCapabilities(LPDIDEVCAPS caps) override {
    if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
    HRESULT hr = VjDeviceCall(index_, VJ_CAPS, nullptr);
    // Anything but DI_OK goes back unchanged, even another success code, and caps stays untouched.
    if (hr != DI_OK) return hr;
    VjDeviceInfo info;
    VjGetInfo(index_, &info);
    std::memset(caps, 0, sizeof *caps);
    // The memset also wiped the size that the caller had filled in, so it is written again.
    caps->dwSize = sizeof(DIDEVCAPS);
    caps->dwFlags = DIDC_ATTACHED;
    caps->dwDevType = DI8DEVTYPE_GAMEPAD;
    caps->dwAxes = static_cast<DWORD>(info.axisCount);
    caps->dwButtons = 32;
    return DI_OK;
  }

  // Reports the absolute axes, X first.
  HRESULT STDMETHODCALLTYPE EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, LPVOID ref, DWORD flags) override {
    if (!callback) return DIERR_INVALIDPARAM;
    HRESULT hr = VjDeviceCall(index_, VJ_ENUM_OBJECTS, nullptr);
    if (hr != DI_OK) return hr;
    // DIDFT_ALL is zero and cannot be found with a bit test, hence the separate comparison. The
    // model has already been asked by now, so a filtered-out enumeration still counts as a call.
    if (flags != DIDFT_ALL && !(flags & DIDFT_ABSAXIS)) return DI_OK;
    VjDeviceInfo info;
    VjGetInfo(index_, &info);
    for (int i = 0; i < info.axisCount; ++i) {
      // Lives on the stack for one round, so a callback that needs the data later must copy it.
      DIDEVICEOBJECTINSTANCEW object;
      std::memset(&object, 0, sizeof object);
      object.dwSize = sizeof object;
      object.guidType = i == 0 ? GUID_XAxis : i == 1 ? GUID_YAxis : GUID{};
      object.dwOfs = static_cast<DWORD>(i) * 4;
      // The index goes into the instance bits of dwType. A caller passes this value back as dwObj,
      // and GetProperty recovers the axis from it.
      object.dwType = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(i);
      if (callback(&object, ref) == DIENUM_STOP) break;
    }
    return DI_OK;
  }

  HRESULT STDMETHODCALLTYPE GetProperty(REFGUID property, LPDIPROPHEADER header) override {
    // Compares addresses, not contents: DIPROP_RANGE is a small number dressed up as a GUID
    // reference, and reading through it would crash.
    if (&property != &DIPROP_RANGE) return DIERR_UNSUPPORTED;
    if (!header || header->dwSize != sizeof(DIPROPRANGE) || header->dwHeaderSize != sizeof(DIPROPHEADER) ||
        header->dwHow != DIPH_BYID)
      return DIERR_INVALIDPARAM;
    VjDeviceInfo info;
    VjGetInfo(index_, &info);
    int axis = DIDFT_GETINSTANCE(header->dwObj);
    if (!(header->dwObj & DIDFT_ABSAXIS) || axis >= info.axisCount) return DIERR_OBJECTNOTFOUND;
    HRESULT hr = VjDeviceCall(index_, VJ_RANGE, nullptr);
    if (hr != DI_OK) return hr;
    // The header is the first member of DIPROPRANGE, and the dwSize check above requires the
    // caller to declare the full record, so the cast reaches lMin and lMax.
    DIPROPRANGE* range = reinterpret_cast<DIPROPRANGE*>(header);
    range->lMin = info.axisMin;
    range->lMax = info.axisMax;
    return DI_OK;
  }
  HRESULT STDMETHODCALLTYPE SetProperty(REFGUID, LPCDIPROPHEADER) override { return DIERR_UNSUPPORTED; }

  HRESULT STDMETHODCALLTYPE Acquire() override {
    if (!formatSet_) return DIERR_INVALIDPARAM;
    HRESULT hr = VjDeviceCall(index_, VJ_ACQUIRE, nullptr);
    // Takes every success code, so S_FALSE for a device that is already acquired also sets the
    // flag. A failure leaves the flag as it was.
    if (hr >= 0) acquired_ = true;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Unacquire() override {
    HRESULT hr = VjDeviceCall(index_, VJ_UNACQUIRE, nullptr);
    // Cleared whatever the model answers, so Poll and GetDeviceState need a new Acquire even after
    // a failed Unacquire.
    acquired_ = false;
    return hr;
  }

  HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID data) override {
    if (!data || !formatSet_ || size != sizeof(DIJOYSTATE)) return DIERR_INVALIDPARAM;
    if (!acquired_) return DIERR_NOTACQUIRED;
    VjState state;
    HRESULT hr = VjDeviceCall(index_, VJ_GET_STATE, &state);
    // The buffer is written on DI_OK alone. The copy relies on VjState matching DIJOYSTATE in size
    // and layout. A failure does not clear acquired_; that is left to Unacquire.
    if (hr == DI_OK) std::memcpy(data, &state, sizeof state);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE GetDeviceData(DWORD, LPVOID, LPDWORD, DWORD) override { return DIERR_UNSUPPORTED; }

  HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT format) override {
    // Checks the three sizes but not the object table, so a custom format of the same size is
    // accepted and the data still arrives in DIJOYSTATE layout.
    if (!format || format->dwSize != sizeof(DIDATAFORMAT) || format->dwObjSize != sizeof(DIOBJECTDATAFORMAT) ||
        format->dwDataSize != sizeof(DIJOYSTATE))
      return DIERR_INVALIDPARAM;
    // The format is fixed while the device is acquired; call Unacquire first.
    if (acquired_) return static_cast<HRESULT>(0x800700AAL);  // DIERR_ACQUIRED
    HRESULT hr = VjDeviceCall(index_, VJ_SET_DATA_FORMAT, nullptr);
    if (hr == DI_OK) formatSet_ = true;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE SetEventNotification(HANDLE) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override {
    DWORD sharing = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE), focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    // Exactly one flag of each pair must be set. With both or neither, the masked value equals
    // neither constant and the call is rejected.
    if ((sharing != DISCL_EXCLUSIVE && sharing != DISCL_NONEXCLUSIVE) ||
        (focus != DISCL_FOREGROUND && focus != DISCL_BACKGROUND))
      return DIERR_INVALIDPARAM;
    // No window only for background, non-exclusive use.
    if (window ? !IsWindow(window) : flags != (DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)) return E_HANDLE;
    return VjDeviceCall(index_, VJ_COOPERATIVE, nullptr);
  }
  HRESULT STDMETHODCALLTYPE GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW, DWORD, DWORD) override {
    return DIERR_UNSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE GetDeviceInfo(LPDIDEVICEINSTANCEW) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD, REFGUID) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE CreateEffect(REFGUID, LPCVOID, LPVOID*, LPUNKNOWN) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumEffects(LPVOID, LPVOID, DWORD) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE GetEffectInfo(LPVOID, REFGUID) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE GetForceFeedbackState(LPDWORD) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE SendForceFeedbackCommand(DWORD) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumCreatedEffectObjects(LPVOID, LPVOID, DWORD) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE Escape(LPVOID) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE Poll() override {
    if (!acquired_) return DIERR_NOTACQUIRED;
    return VjDeviceCall(index_, VJ_POLL, nullptr);
  }
  HRESULT STDMETHODCALLTYPE SendDeviceData(DWORD, LPCVOID, LPDWORD, DWORD) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumEffectsInFile(LPCWSTR, LPVOID, LPVOID, DWORD) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE WriteEffectToFile(LPCWSTR, DWORD, LPVOID, DWORD) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE BuildActionMap(LPVOID, LPCWSTR, DWORD) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE SetActionMap(LPVOID, LPCWSTR, DWORD) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE GetImageInfo(LPVOID) override { return DIERR_UNSUPPORTED; }

 private:
  int index_;
  // Stays true once set; a later SetDataFormat that fails does not undo it.
  bool formatSet_ = false;
  bool acquired_ = false;
};

// Lists the virtual controllers and creates Device objects for them. CreateDevice and EnumDevices
// refuse to work until Initialize has succeeded.
class DirectInput final : public ComObject<IDirectInput8W, IID_IDirectInput8W> {
 public:
  DirectInput() { VjDirectInputCreated(1); }
  ~DirectInput() override { VjDirectInputCreated(-1); }

  HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8W* device, LPUNKNOWN outer) override {
    if (!device) return E_POINTER;
    *device = nullptr;
    if (!initialized_) return DIERR_NOTINITIALIZED;
    if (outer) return CLASS_E_NOAGGREGATION;
    int index = InstanceIndex(instance);
    // Rejects unknown controllers before the model is asked, so VJ_CREATE is reported for existing
    // indexes alone.
    if (index < 0 || index >= VjDeviceCount()) return DIERR_DEVICENOTREG;
    HRESULT hr = VjDeviceCall(index, VJ_CREATE, nullptr);
    if (hr != DI_OK) return hr;
    *device = new Device(index);
    return DI_OK;
  }

  HRESULT STDMETHODCALLTYPE EnumDevices(DWORD deviceType, LPDIENUMDEVICESCALLBACKW callback, LPVOID ref,
                                        DWORD flags) override {
    if (!callback) return DIERR_INVALIDPARAM;
    if (!initialized_) return DIERR_NOTINITIALIZED;
    HRESULT hr = VjGlobalCall(VJ_ENUM_DEVICES);
    if (hr != DI_OK) return hr;
    if (deviceType != DI8DEVCLASS_ALL && deviceType != DI8DEVCLASS_GAMECTRL) return DI_OK;
    // Read once, so a callback that changes the number of controllers does not alter the running
    // loop.
    int count = VjDeviceCount();
    for (int i = 0; i < count; ++i) {
      DIDEVICEINSTANCEW instance;
      std::memset(&instance, 0, sizeof instance);
      instance.dwSize = sizeof instance;
      instance.guidInstance = InstanceGuid(i);
      // Product and instance share one GUID, so each controller looks like a product of its own.
      instance.guidProduct = InstanceGuid(i);
      instance.dwDevType = DI8DEVTYPE_GAMEPAD;
      std::wcscpy(instance.tszInstanceName, L"Virtual controller");
      std::wcscpy(instance.tszProductName, L"Virtual controller");
      if (callback(&instance, ref) == DIENUM_STOP) break;
    }
    return DI_OK;
  }

  // Answers from the index and the current count alone. It needs no Initialize and makes no
  // scripted call.
  HRESULT STDMETHODCALLTYPE GetDeviceStatus(REFGUID instance) override {
    int index = InstanceIndex(instance);
    return index >= 0 && index < VjDeviceCount() ? DI_OK : DIERR_DEVICENOTREG;
  }
  HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE module, DWORD version) override {
    // Accepts DirectInput version 8 (0x0800) and nothing else, along with a non-null module.
    if (!module || version != 0x0800) return DIERR_INVALIDPARAM;
    HRESULT hr = VjGlobalCall(VJ_INITIALIZE);
    if (hr >= 0) initialized_ = true;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE FindDevice(REFGUID, LPCWSTR, LPGUID) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDevicesBySemantics(LPCWSTR, LPVOID, LPVOID, LPVOID, DWORD) override {
    return DIERR_UNSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE ConfigureDevices(LPVOID, LPVOID, DWORD, LPVOID) override { return DIERR_UNSUPPORTED; }

 private:
  bool initialized_ = false;
};

// COM apartment of the calling thread.
struct Apartment {
  // Successful initialisations not yet undone on this thread. The model field has meaning while
  // this is above zero.
  int count = 0;
  DWORD model = 0;
};
thread_local Apartment apartment;

}  // namespace

const DIDATAFORMAT c_dfDIJoystick = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_ABSAXIS,
                                     sizeof(DIJOYSTATE), 44, joystickObjects.objects};

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD model) {
  // Keeps the one bit that separates the two apartment kinds; other flags in model are ignored and
  // cannot cause a mode conflict.
  model &= COINIT_APARTMENTTHREADED;
  if (apartment.count > 0) {
    if (apartment.model != model) return RPC_E_CHANGED_MODE;
    ++apartment.count;
    // A repeat counts as success and needs its own CoUninitialize. The RPC_E_CHANGED_MODE path
    // adds nothing to the count and must not be balanced.
    return S_FALSE;
  }
  apartment.model = model;
  apartment.count = 1;
  return S_OK;
}

HRESULT WINAPI CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void WINAPI CoUninitialize() {
  // Surplus calls are ignored, so the count cannot drop below zero.
  if (apartment.count > 0) --apartment.count;
}

// Creates a DirectInput object on a thread that has initialised COM. The object arrives
// uninitialised, so the caller must call Initialize before using it.
HRESULT WINAPI CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (apartment.count == 0) return CO_E_NOTINITIALIZED;
  if (clsid != CLSID_DirectInput8 || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  if (outer) return CLASS_E_NOAGGREGATION;
  // Checked before the model is asked, so a refused request neither counts as VJ_CO_CREATE nor
  // creates an object.
  if (iid != IID_IDirectInput8W && iid != IID_IUnknown) return E_NOINTERFACE;
  HRESULT hr = VjGlobalCall(VJ_CO_CREATE);
  if (hr < 0) return hr;
  *object = static_cast<IDirectInput8W*>(new DirectInput);
  return S_OK;
}
