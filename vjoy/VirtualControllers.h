// Scripting model of virtual game controllers, behind the DirectInput 8 objects of
// ComServer.h: zvjoy.dll under Wine, linked into the stand-in natively. Tests decide
// what each controller answers; the COM objects are thin wrappers that ask this
// model for every result. Thread-safe: a polling thread reads while the test thread
// scripts.
#pragma once

#include <stdint.h>

#ifdef _WIN32
#define VJ_API extern "C" __declspec(dllexport)
#else
#define VJ_API extern "C"
#endif

// The 80-byte DIJOYSTATE layout.
struct VjState {
  int32_t lX, lY, lZ, lRx, lRy, lRz;
  int32_t rglSlider[2];
  uint32_t rgdwPOV[4];
  uint8_t rgbButtons[32];
};

// Operations a device answers with an HRESULT of the script's choosing.
enum VjOp {
  VJ_CREATE = 0,        // IDirectInput8::CreateDevice for this device
  VJ_CAPS,              // GetCapabilities
  VJ_SET_DATA_FORMAT,   // SetDataFormat
  VJ_ENUM_OBJECTS,      // EnumObjects (the call itself)
  VJ_RANGE,             // GetProperty(DIPROP_RANGE) of the first axis
  VJ_COOPERATIVE,       // SetCooperativeLevel
  VJ_ACQUIRE,           // Acquire
  VJ_UNACQUIRE,         // Unacquire
  VJ_POLL,              // Poll
  VJ_GET_STATE,         // GetDeviceState
  VJ_OP_COUNT
};

// Operations of the DirectInput object itself.
enum VjGlobalOp {
  VJ_CO_CREATE = 0,     // CoCreateInstance(CLSID_DirectInput8)
  VJ_INITIALIZE,        // IDirectInput8::Initialize
  VJ_ENUM_DEVICES,      // EnumDevices (the call itself)
  VJ_GLOBAL_OP_COUNT
};

struct VjDeviceInfo {
  int32_t result[VJ_OP_COUNT];  // 0 (DI_OK) unless scripted
  int32_t calls[VJ_OP_COUNT];   // how often each operation was asked
  int32_t axisCount;            // axes EnumObjects reports (default 2: X and Y)
  int32_t axisMin, axisMax;     // range of every axis (default 0 to 65535)
  int32_t liveObjects;          // device objects created and not yet released
  int32_t acquired;             // 1 between a successful Acquire and Unacquire/Release
  uint32_t pollThreadId;        // thread of the last Poll or GetDeviceState
};

VJ_API void VjReset();  // no devices, every result DI_OK, all counters 0
VJ_API void VjSetGlobalResult(int op, int32_t hresult);
VJ_API int32_t VjGlobalCalls(int op);
VJ_API int32_t VjLiveDirectInputs();  // DirectInput objects not yet released

// Adds an attached controller after the others; returns its index in enumeration order.
VJ_API int VjAddDevice();
VJ_API int VjDeviceCount();
VJ_API void VjSetResult(int device, int op, int32_t hresult);
VJ_API void VjSetRange(int device, int32_t axisMin, int32_t axisMax);
VJ_API void VjSetAxisCount(int device, int32_t axes);
// The state every later GetDeviceState of the device returns.
VJ_API void VjSetState(int device, const VjState* state);
VJ_API void VjSetAxes(int device, int32_t x, int32_t y);
VJ_API void VjSetButton(int device, int button, int down);
VJ_API int VjGetInfo(int device, VjDeviceInfo* out);  // 0 for an unknown index

// ---- Used by the COM wrappers, not by tests.
// Counts the call and gives the scripted result; GET_STATE also copies the state
// when the result is DI_OK (out may be null for the others).
VJ_API int32_t VjDeviceCall(int device, int op, VjState* out);
VJ_API int32_t VjGlobalCall(int op);
VJ_API void VjObjectCreated(int device, int delta);  // device objects +1 / -1
VJ_API void VjDirectInputCreated(int delta);
