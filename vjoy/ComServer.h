// A DirectInput 8 COM server whose game controllers are the virtual ones of
// VirtualControllers.h: zvjoy.dll under Wine, and natively the in-process server the
// stand-in's CoCreateInstance finds. The objects are thin: they check the arguments a
// real DirectInput checks, then ask the model for the result, so a test decides
// what the plug-in sees.
#pragma once

#include <windows.h>
#include <dinput.h>

#include <atomic>

#include "vjoy/VirtualControllers.h"

namespace vjoy {

// COM objects alive and IClassFactory::LockServer locks, for DllCanUnloadNow.
void ModuleObjectCreated(int delta);
bool ModuleInUse();

// guidInstance of the controller at an enumeration index, and back (-1 when the
// GUID names none of ours).
GUID InstanceGuid(int device);
int DeviceFromGuid(REFGUID guid);
extern const GUID kProductGuid;

// IUnknown for an object that offers one interface; freed with its last reference.
template <class Interface>
class ComObject : public Interface {
 public:
  explicit ComObject(REFIID iid) : iid_(iid) {}
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG left = --refs_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  virtual ~ComObject() {}

 private:
  const IID& iid_;
  std::atomic<LONG> refs_{1};
};

class VirtualDevice final : public ComObject<IDirectInputDevice8W> {
 public:
  explicit VirtualDevice(int device);

  // IDirectInputDeviceW
  STDMETHODIMP GetCapabilities(LPDIDEVCAPS caps) override;
  STDMETHODIMP EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, LPVOID ref, DWORD flags) override;
  STDMETHODIMP GetProperty(REFGUID property, LPDIPROPHEADER header) override;
  STDMETHODIMP SetProperty(REFGUID property, LPCDIPROPHEADER header) override;
  STDMETHODIMP Acquire() override;
  STDMETHODIMP Unacquire() override;
  STDMETHODIMP GetDeviceState(DWORD size, LPVOID data) override;
  STDMETHODIMP GetDeviceData(DWORD objectSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut, DWORD flags) override;
  STDMETHODIMP SetDataFormat(LPCDIDATAFORMAT format) override;
  STDMETHODIMP SetEventNotification(HANDLE event) override;
  STDMETHODIMP SetCooperativeLevel(HWND window, DWORD flags) override;
  STDMETHODIMP GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW object, DWORD obj, DWORD how) override;
  STDMETHODIMP GetDeviceInfo(LPDIDEVICEINSTANCEW instance) override;
  STDMETHODIMP RunControlPanel(HWND owner, DWORD flags) override;
  STDMETHODIMP Initialize(HINSTANCE module, DWORD version, REFGUID guid) override;

  // IDirectInputDevice2W
  STDMETHODIMP CreateEffect(REFGUID guid, LPCDIEFFECT effect, LPDIRECTINPUTEFFECT* out, LPUNKNOWN outer) override;
  STDMETHODIMP EnumEffects(LPDIENUMEFFECTSCALLBACKW callback, LPVOID ref, DWORD type) override;
  STDMETHODIMP GetEffectInfo(LPDIEFFECTINFOW info, REFGUID guid) override;
  STDMETHODIMP GetForceFeedbackState(LPDWORD out) override;
  STDMETHODIMP SendForceFeedbackCommand(DWORD flags) override;
  STDMETHODIMP EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK callback, LPVOID ref, DWORD flags) override;
  STDMETHODIMP Escape(LPDIEFFESCAPE escape) override;
  STDMETHODIMP Poll() override;
  STDMETHODIMP SendDeviceData(DWORD objectSize, LPCDIDEVICEOBJECTDATA data, LPDWORD inOut, DWORD flags) override;

  // IDirectInputDevice7W
  STDMETHODIMP EnumEffectsInFile(LPCWSTR file, LPDIENUMEFFECTSINFILECALLBACK callback, LPVOID ref, DWORD flags) override;
  STDMETHODIMP WriteEffectToFile(LPCWSTR file, DWORD entries, LPDIFILEEFFECT effects, DWORD flags) override;

  // IDirectInputDevice8W
  STDMETHODIMP BuildActionMap(LPDIACTIONFORMATW format, LPCWSTR user, DWORD flags) override;
  STDMETHODIMP SetActionMap(LPDIACTIONFORMATW format, LPCWSTR user, DWORD flags) override;
  STDMETHODIMP GetImageInfo(LPDIDEVICEIMAGEINFOHEADERW header) override;

 private:
  ~VirtualDevice() override;
  HRESULT GetJoystickId(LPDIPROPHEADER header);

  const int device_;
  const int object_;  // the model's record of this object: acquisition, notification
  std::atomic<bool> formatSet_{false};
};

class VirtualDirectInput final : public ComObject<IDirectInput8W> {
 public:
  VirtualDirectInput();

  // IDirectInput8W
  STDMETHODIMP CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8W* out, LPUNKNOWN outer) override;
  STDMETHODIMP EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKW callback, LPVOID ref, DWORD flags) override;
  STDMETHODIMP GetDeviceStatus(REFGUID instance) override;
  STDMETHODIMP RunControlPanel(HWND owner, DWORD flags) override;
  STDMETHODIMP Initialize(HINSTANCE module, DWORD version) override;
  STDMETHODIMP FindDevice(REFGUID guid, LPCWSTR name, LPGUID instance) override;
  STDMETHODIMP EnumDevicesBySemantics(LPCWSTR user, LPDIACTIONFORMATW format, LPDIENUMDEVICESBYSEMANTICSCBW callback,
                                      LPVOID ref, DWORD flags) override;
  STDMETHODIMP ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK callback, LPDICONFIGUREDEVICESPARAMSW params, DWORD flags,
                                LPVOID ref) override;

 private:
  ~VirtualDirectInput() override;

  std::atomic<bool> initialized_{false};
};

}  // namespace vjoy
