// Stand-in for the DirectInput 8 subset the core calls. The interfaces keep the
// platform's order of methods; the objects behind them are the virtual controller's
// DirectInput (vjoy/), the same ones zvjoy.dll serves under Wine.
#pragma once
#include <objbase.h>
#include <windows.h>

#ifndef DIRECTINPUT_VERSION
// The guard lets a source file define its own version before the include. The value is what
// callers pass to DirectInput8Create or Initialize.
#define DIRECTINPUT_VERSION 0x0800
#endif

#define DI_OK S_OK
// S_FALSE and 2 are success codes, so SUCCEEDED accepts DI_NOEFFECT, DI_POLLEDDEVICE and
// DI_NOTATTACHED. Code that must tell them from DI_OK has to compare the value itself.
#define DI_NOEFFECT S_FALSE
#define DI_POLLEDDEVICE ((HRESULT)2L)
#define DI_NOTATTACHED S_FALSE
#define DIERR_INPUTLOST ((HRESULT)0x8007001EL)
#define DIERR_NOTACQUIRED ((HRESULT)0x8007000CL)
#define DIERR_NOTINITIALIZED ((HRESULT)0x80070015L)
#define DIERR_INVALIDPARAM E_INVALIDARG
// Same value as DIERR_HANDLEEXISTS below, so a switch cannot have a case for both, and only the
// call that failed tells which is meant.
#define DIERR_OTHERAPPHASPRIO ((HRESULT)0x80070005L)
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_DEVICENOTREG REGDB_E_CLASSNOTREG
#define DIERR_OBJECTNOTFOUND ((HRESULT)0x80070002L)
#define DIERR_ACQUIRED ((HRESULT)0x800700AAL)
#define DIERR_UNPLUGGED ((HRESULT)0x80040209L)
#define DIERR_HANDLEEXISTS ((HRESULT)0x80070005L)
#define DIERR_GENERIC E_FAIL
#define DIERR_NOAGGREGATION CLASS_E_NOAGGREGATION
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_OLDDIRECTINPUTVERSION ((HRESULT)0x8007047EL)
#define DIERR_BETADIRECTINPUTVERSION ((HRESULT)0x80070481L)

// What an enumeration callback returns: DIENUM_STOP ends the enumeration early, DIENUM_CONTINUE
// asks for the next item.
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1

#define DI8DEVCLASS_ALL 0
#define DI8DEVCLASS_DEVICE 1
#define DI8DEVCLASS_POINTER 2
#define DI8DEVCLASS_KEYBOARD 3
#define DI8DEVCLASS_GAMECTRL 4

// Zero is the absence of filters, not a bit, so it cannot be tested with &. The same goes for
// DIDFT_ALL below.
#define DIEDFL_ALLDEVICES 0x00000000
#define DIEDFL_ATTACHEDONLY 0x00000001
#define DIEDFL_FORCEFEEDBACK 0x00000100
#define DIEDFL_INCLUDEALIASES 0x00010000
#define DIEDFL_INCLUDEPHANTOMS 0x00020000
#define DIEDFL_INCLUDEHIDDEN 0x00040000

#define DIDFT_ALL 0x00000000
#define DIDFT_RELAXIS 0x00000001
#define DIDFT_ABSAXIS 0x00000002
// The two axis bits together, as DIDFT_BUTTON is the two button bits (4 | 8). Test with & to
// accept either kind; an equality test would miss a plain DIDFT_ABSAXIS.
#define DIDFT_AXIS 0x00000003
#define DIDFT_PSHBUTTON 0x00000004
#define DIDFT_TGLBUTTON 0x00000008
#define DIDFT_BUTTON 0x0000000C
#define DIDFT_POV 0x00000010
// An object id holds the type in its low byte and the instance number in the 16 bits above. Push
// button 3 is 0x300 | 0x04 = 0x304, from which DIDFT_GETINSTANCE gives 3 and DIDFT_GETTYPE gives
// 4.
#define DIDFT_MAKEINSTANCE(n) ((DWORD)(WORD)(n) << 8)
#define DIDFT_GETINSTANCE(n) ((WORD)((n) >> 8))
#define DIDFT_GETTYPE(n) ((BYTE)(n))

#define DIDOI_ASPECTPOSITION 0x00000100

// These say how dwObj is read: DIPH_DEVICE means the whole device, with dwObj 0; DIPH_BYOFFSET
// takes an offset in the data format, such as DIJOFS_Y; DIPH_BYID takes a DIDFT_ type and
// instance.
#define DIPH_DEVICE 0
#define DIPH_BYOFFSET 1
#define DIPH_BYID 2

// A cooperative level combines one of exclusive or nonexclusive with one of foreground or
// background; DISCL_NOWINKEY is an extra bit.
#define DISCL_EXCLUSIVE 0x00000001
#define DISCL_NONEXCLUSIVE 0x00000002
#define DISCL_FOREGROUND 0x00000004
#define DISCL_BACKGROUND 0x00000008
#define DISCL_NOWINKEY 0x00000010

#define DIDF_ABSAXIS 0x00000001

#define DI8DEVTYPE_DEVICE 0x11
#define DI8DEVTYPE_JOYSTICK 0x14
#define DI8DEVTYPE_GAMEPAD 0x15
#define DI8DEVTYPE_SUPPLEMENTAL 0x1C
#define DI8DEVTYPEGAMEPAD_STANDARD 2
// The cast drops the subtype held in the next byte: a standard gamepad's 0x0215 gives 0x15,
// DI8DEVTYPE_GAMEPAD.
#define GET_DIDEVICE_TYPE(devType) ((BYTE)(devType))
#define DIDC_ATTACHED 0x00000001

// Properties are named by small numbers cast to a GUID reference, as the platform does.
#define MAKEDIPROP(prop) (*reinterpret_cast<const GUID*>(static_cast<uintptr_t>(prop)))
// A reference to address 4, where no GUID lives. Compare it by address (&property ==
// &DIPROP_RANGE); the == of objbase.h compares contents and would read that address.
#define DIPROP_RANGE MAKEDIPROP(4)
// The platform's 15 would bind a GUID reference to an odd address, which compilers may
// assume never happens (a comparison with it folded away) and the sanitizers stop at:
// here the property is an object of its own, compared by address as the others are.
extern const GUID standinPropJoystickId;
#define DIPROP_JOYSTICKID standinPropJoystickId

// The caller sets dwSize before GetCapabilities, since that is how the callee knows the record's
// version. Eleven DWORDs make the 44 bytes asserted below.
struct DIDEVCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDevType;
  DWORD dwAxes;
  DWORD dwButtons;
  DWORD dwPOVs;
  DWORD dwFFSamplePeriod;
  DWORD dwFFMinTimeResolution;
  DWORD dwFirmwareRevision;
  DWORD dwHardwareRevision;
  DWORD dwFFDriverVersion;
};
typedef DIDEVCAPS* LPDIDEVCAPS;
static_assert(sizeof(DIDEVCAPS) == 44, "DIDEVCAPS layout");

// guidInstance names one particular device and is what CreateDevice and GetDeviceStatus take;
// guidProduct is shared by devices of the same product. For GetDeviceInfo the caller fills in
// dwSize first.
struct DIDEVICEINSTANCEW {
  DWORD dwSize;
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType;
  WCHAR tszInstanceName[MAX_PATH];
  WCHAR tszProductName[MAX_PATH];
  GUID guidFFDriver;
  WORD wUsagePage;
  WORD wUsage;
};
typedef DIDEVICEINSTANCEW* LPDIDEVICEINSTANCEW;
typedef const DIDEVICEINSTANCEW* LPCDIDEVICEINSTANCEW;

// dwType is an object id in the DIDFT_ layout, so it can be passed back as dwObj with DIPH_BYID.
struct DIDEVICEOBJECTINSTANCEW {
  DWORD dwSize;
  GUID guidType;
  DWORD dwOfs;
  DWORD dwType;
  DWORD dwFlags;
  WCHAR tszName[MAX_PATH];
  DWORD dwFFMaxForce;
  DWORD dwFFForceResolution;
  WORD wCollectionNumber;
  WORD wDesignatorIndex;
  WORD wUsagePage;
  WORD wUsage;
  DWORD dwDimension;
  WORD wExponent;
  WORD wReserved;
};
typedef DIDEVICEOBJECTINSTANCEW* LPDIDEVICEOBJECTINSTANCEW;
typedef const DIDEVICEOBJECTINSTANCEW* LPCDIDEVICEOBJECTINSTANCEW;

// dwSize is the size of the whole property record and dwHeaderSize that of this part alone: 20 and
// 16 for a DIPROPDWORD, 24 and 16 for a DIPROPRANGE.
struct DIPROPHEADER {
  DWORD dwSize;
  DWORD dwHeaderSize;
  DWORD dwObj;
  DWORD dwHow;
};
typedef DIPROPHEADER* LPDIPROPHEADER;
typedef const DIPROPHEADER* LPCDIPROPHEADER;

struct DIPROPDWORD {
  // The header has to stay first: GetProperty and SetProperty receive only its address, and the
  // callee casts that back to the full record.
  DIPROPHEADER diph;
  DWORD dwData;
};
static_assert(sizeof(DIPROPDWORD) == 20, "DIPROPDWORD layout");

struct DIPROPRANGE {
  DIPROPHEADER diph;
  LONG lMin;
  LONG lMax;
};
static_assert(sizeof(DIPROPRANGE) == 24, "DIPROPRANGE layout");

struct DIJOYSTATE {
  LONG lX;
  LONG lY;
  LONG lZ;
  LONG lRx;
  LONG lRy;
  LONG lRz;
  LONG rglSlider[2];
  // Hundredths of a degree clockwise from north, so 9000 is right; a centred hat reads as -1,
  // which is 0xFFFFFFFF in this unsigned field.
  DWORD rgdwPOV[4];
  // A pressed button has the high bit set, so test with & 0x80.
  BYTE rgbButtons[32];
};
typedef DIJOYSTATE* LPDIJOYSTATE;
static_assert(sizeof(DIJOYSTATE) == 80, "DIJOYSTATE layout");

#define DIJOFS_X 0
#define DIJOFS_Y 4
#define DIJOFS_Z 8
#define DIJOFS_RX 12
#define DIJOFS_RY 16
#define DIJOFS_RZ 20
#define DIJOFS_POV(n) (32 + (n) * 4)
#define DIJOFS_BUTTON(n) (48 + (n))

// One entry maps a device object to a place in the caller's record: pguid and dwType choose the
// object, a null pguid accepting any kind, and dwOfs says where its value goes.
struct DIOBJECTDATAFORMAT {
  const GUID* pguid;
  DWORD dwOfs;
  DWORD dwType;
  DWORD dwFlags;
};
typedef DIOBJECTDATAFORMAT* LPDIOBJECTDATAFORMAT;

// dwSize and dwObjSize are the sizes of this record and of one rgodf entry. dwDataSize is the size
// of the state record, which GetDeviceState must then be given.
struct DIDATAFORMAT {
  DWORD dwSize;
  DWORD dwObjSize;
  DWORD dwFlags;
  DWORD dwDataSize;
  DWORD dwNumObjs;
  LPDIOBJECTDATAFORMAT rgodf;
};
typedef DIDATAFORMAT* LPDIDATAFORMAT;
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

// The standard joystick format: the 80-byte DIJOYSTATE, 44 objects, absolute axes.
extern const DIDATAFORMAT c_dfDIJoystick;

typedef BOOL(CALLBACK* LPDIENUMDEVICESCALLBACKW)(LPCDIDEVICEINSTANCEW instance, LPVOID ref);
typedef BOOL(CALLBACK* LPDIENUMDEVICEOBJECTSCALLBACKW)(LPCDIDEVICEOBJECTINSTANCEW object, LPVOID ref);

extern const GUID CLSID_DirectInput8;
extern const GUID IID_IDirectInput8W;
extern const GUID IID_IDirectInputDevice8W;
extern const GUID IID_IDirectInput8A;
extern const GUID GUID_XAxis;
extern const GUID GUID_YAxis;
extern const GUID GUID_ZAxis;
extern const GUID GUID_RxAxis;
extern const GUID GUID_RyAxis;
extern const GUID GUID_RzAxis;
extern const GUID GUID_Button;
extern const GUID GUID_POV;

// What only methods the core never calls take: declared, never defined.
struct DIDEVICEOBJECTDATA;
// Incomplete types can be passed as pointers but not created or measured, so using one by value
// fails to compile.
typedef DIDEVICEOBJECTDATA* LPDIDEVICEOBJECTDATA;
typedef const DIDEVICEOBJECTDATA* LPCDIDEVICEOBJECTDATA;
struct DIEFFECT;
typedef const DIEFFECT* LPCDIEFFECT;
struct IDirectInputEffect;
typedef IDirectInputEffect* LPDIRECTINPUTEFFECT;
struct DIEFFECTINFOW;
typedef DIEFFECTINFOW* LPDIEFFECTINFOW;
struct DIEFFESCAPE;
typedef DIEFFESCAPE* LPDIEFFESCAPE;
struct DIFILEEFFECT;
typedef DIFILEEFFECT* LPDIFILEEFFECT;
struct DIACTIONFORMATW;
typedef DIACTIONFORMATW* LPDIACTIONFORMATW;
struct DIDEVICEIMAGEINFOHEADERW;
typedef DIDEVICEIMAGEINFOHEADERW* LPDIDEVICEIMAGEINFOHEADERW;
struct DICONFIGUREDEVICESPARAMSW;
typedef DICONFIGUREDEVICESPARAMSW* LPDICONFIGUREDEVICESPARAMSW;
// Declared early because the semantics callback below takes a device pointer before the interface
// is defined.
struct IDirectInputDevice8W;
typedef BOOL(CALLBACK* LPDIENUMEFFECTSCALLBACKW)(const DIEFFECTINFOW* info, LPVOID ref);
typedef BOOL(CALLBACK* LPDIENUMCREATEDEFFECTOBJECTSCALLBACK)(LPDIRECTINPUTEFFECT effect, LPVOID ref);
typedef BOOL(CALLBACK* LPDIENUMEFFECTSINFILECALLBACK)(const DIFILEEFFECT* effect, LPVOID ref);
typedef BOOL(CALLBACK* LPDIENUMDEVICESBYSEMANTICSCBW)(LPCDIDEVICEINSTANCEW instance, IDirectInputDevice8W* device,
                                                       DWORD flags, DWORD remaining, LPVOID ref);
typedef BOOL(CALLBACK* LPDICONFIGUREDEVICESCALLBACK)(IUnknown* target, LPVOID ref);

// Callers built against the platform's header call by slot number: IUnknown fills 0 to 2,
// GetCapabilities is 3 and Acquire 7. Adding, removing or moving a method, or adding a virtual
// destructor, shifts the slots after it.
struct IDirectInputDevice8W : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetCapabilities(LPDIDEVCAPS caps) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, LPVOID ref,
                                                DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProperty(REFGUID property, LPDIPROPHEADER header) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProperty(REFGUID property, LPCDIPROPHEADER header) = 0;
  // Needs a data format set beforehand. The format and cooperative level cannot be changed while
  // the device is acquired, so call Unacquire first.
  virtual HRESULT STDMETHODCALLTYPE Acquire() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unacquire() = 0;
  // size must equal the dwDataSize of the format in force, 80 for c_dfDIJoystick. After
  // DIERR_INPUTLOST or DIERR_NOTACQUIRED the device has to be acquired again before it can be
  // read.
  virtual HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID data) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeviceData(DWORD size, LPDIDEVICEOBJECTDATA data, LPDWORD count, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT format) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetEventNotification(HANDLE event) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) = 0;
  // obj and how pair up as dwObj and dwHow do in DIPROPHEADER: DIJOFS_BUTTON(0) with DIPH_BYOFFSET
  // asks about the first button. The caller sets the record's dwSize first.
  virtual HRESULT STDMETHODCALLTYPE GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW object, DWORD obj, DWORD how) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeviceInfo(LPDIDEVICEINSTANCEW instance) = 0;
  virtual HRESULT STDMETHODCALLTYPE RunControlPanel(HWND owner, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE module, DWORD version, REFGUID guid) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateEffect(REFGUID guid, LPCDIEFFECT effect, LPDIRECTINPUTEFFECT* out, LPUNKNOWN outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumEffects(LPDIENUMEFFECTSCALLBACKW callback, LPVOID ref, DWORD type) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEffectInfo(LPDIEFFECTINFOW info, REFGUID guid) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetForceFeedbackState(LPDWORD out) = 0;
  virtual HRESULT STDMETHODCALLTYPE SendForceFeedbackCommand(DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK callback, LPVOID ref,
                                                             DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Escape(LPDIEFFESCAPE escape) = 0;
  // Called before GetDeviceState so that a device needing polling has fresh data; one that does
  // not need it answers DI_NOEFFECT, which is still success.
  virtual HRESULT STDMETHODCALLTYPE Poll() = 0;
  virtual HRESULT STDMETHODCALLTYPE SendDeviceData(DWORD size, LPCDIDEVICEOBJECTDATA data, LPDWORD count, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumEffectsInFile(LPCWSTR file, LPDIENUMEFFECTSINFILECALLBACK callback, LPVOID ref,
                                                      DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteEffectToFile(LPCWSTR file, DWORD count, LPDIFILEEFFECT effects, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE BuildActionMap(LPDIACTIONFORMATW format, LPCWSTR user, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetActionMap(LPDIACTIONFORMATW format, LPCWSTR user, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetImageInfo(LPDIDEVICEIMAGEINFOHEADERW header) = 0;
};
typedef IDirectInputDevice8W* LPDIRECTINPUTDEVICE8W;

// The slot rule of the device interface holds here too: CreateDevice is slot 3 and EnumDevices
// slot 4.
struct IDirectInput8W : IUnknown {
  // On success the caller owns a reference to the device and must Release it.
  virtual HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8W* device,
                                                 LPUNKNOWN outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumDevices(DWORD deviceType, LPDIENUMDEVICESCALLBACKW callback, LPVOID ref,
                                                DWORD flags) = 0;
  // A missing device answers DI_NOTATTACHED, which SUCCEEDED accepts, so compare with DI_OK to
  // learn whether it is attached.
  virtual HRESULT STDMETHODCALLTYPE GetDeviceStatus(REFGUID instance) = 0;
  virtual HRESULT STDMETHODCALLTYPE RunControlPanel(HWND owner, DWORD flags) = 0;
  // Needed after CoCreateInstance, before other use of the object; DirectInput8Create has already
  // done it.
  virtual HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE module, DWORD version) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindDevice(REFGUID deviceClass, LPCWSTR name, LPGUID instance) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumDevicesBySemantics(LPCWSTR user, LPDIACTIONFORMATW format,
                                                           LPDIENUMDEVICESBYSEMANTICSCBW callback, LPVOID ref,
                                                           DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK callback, LPDICONFIGUREDEVICESPARAMSW params,
                                                     DWORD flags, LPVOID ref) = 0;
};
typedef IDirectInput8W* LPDIRECTINPUT8W;

// The way in without COM: one object, already initialised.
extern "C" HRESULT WINAPI DirectInput8Create(HINSTANCE module, DWORD version, REFIID iid, LPVOID* object,
                                             LPUNKNOWN outer);
