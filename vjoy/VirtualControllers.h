// Scripting model of virtual game controllers, behind the DirectInput 8 objects of
// ComServer.h: zvjoy.dll under Wine, linked into the stand-in natively. Tests decide
// what each controller answers; the COM objects are thin wrappers that ask this
// model for every result. Thread-safe: a polling thread reads while the test thread
// scripts.
//
// Acquisition is per device object, as the platform gives it: an input loss or an
// unplug takes it from every acquired object, whose next Poll or GetDeviceState then
// answers DIERR_INPUTLOST and every later one DIERR_NOTACQUIRED until an Acquire
// succeeds. An unplugged controller is not enumerated, cannot be created and answers
// Acquire with DIERR_UNPLUGGED.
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
  VJ_RANGE,             // GetProperty(DIPROP_RANGE) of an axis
  VJ_COOPERATIVE,       // SetCooperativeLevel
  VJ_ACQUIRE,           // Acquire
  VJ_UNACQUIRE,         // Unacquire
  VJ_POLL,              // Poll
  VJ_GET_STATE,         // GetDeviceState
  VJ_NOTIFY,            // SetEventNotification with an event (clearing it always succeeds)
  VJ_JOYSTICK_ID,       // GetProperty(DIPROP_JOYSTICKID)
  VJ_OBJECT_INFO,       // GetObjectInfo of an object the device has
  VJ_OP_COUNT
};

// Operations of the DirectInput object itself.
enum VjGlobalOp {
  VJ_CO_CREATE = 0,     // CoCreateInstance(CLSID_DirectInput8)
  VJ_INITIALIZE,        // IDirectInput8::Initialize
  VJ_ENUM_DEVICES,      // EnumDevices (the call itself)
  VJ_GLOBAL_OP_COUNT
};

// Axes of the standard state, in its order; bit a of VjShape::axes is axis a.
enum VjAxis { VJ_AXIS_X = 0, VJ_AXIS_Y, VJ_AXIS_Z, VJ_AXIS_RX, VJ_AXIS_RY, VJ_AXIS_RZ, VJ_AXIS_COUNT };

// What a controller has: the default is X and Y (0 to 65535, resting at 32767), the 32
// buttons, no point of view.
struct VjShape {
  uint32_t axes;                    // bit a: the controller has axis a
  int32_t povs;                     // points of view, 0 to 4
  int32_t axisMin[VJ_AXIS_COUNT];   // each axis's DIPROP_RANGE
  int32_t axisMax[VJ_AXIS_COUNT];
  int32_t rest[VJ_AXIS_COUNT];      // where each axis is when left alone
  uint32_t rangeRefused;            // bit a: DIPROP_RANGE of axis a answers DIERR_UNSUPPORTED
};

struct VjDeviceInfo {
  int32_t result[VJ_OP_COUNT];  // 0 (DI_OK) unless scripted
  int32_t calls[VJ_OP_COUNT];   // how often each operation was asked
  VjShape shape;
  int32_t liveObjects;          // device objects created and not yet released
  int32_t acquired;             // 1 between a successful Acquire and Unacquire/Release
  uint32_t pollThreadId;        // thread of the last Poll or GetDeviceState
  int32_t attached;             // 1 unless unplugged
  int32_t notifying;            // objects with a notification event set
  int32_t signals;              // notification events set, in all
  uint64_t window;              // the window of the last SetCooperativeLevel
  int32_t joystickId;           // its id for DIPROP_JOYSTICKID and the joy* functions (default: its index)
};

VJ_API void VjReset();  // no devices, every result DI_OK, all counters 0
VJ_API void VjSetGlobalResult(int op, int32_t hresult);
VJ_API int32_t VjGlobalCalls(int op);
VJ_API int32_t VjLiveDirectInputs();  // DirectInput objects not yet released

// Adds an attached controller after the others; returns its index in enumeration order.
VJ_API int VjAddDevice();
VJ_API int VjDeviceCount();
VJ_API void VjSetResult(int device, int op, int32_t hresult);
// The range of every axis.
VJ_API void VjSetRange(int device, int32_t axisMin, int32_t axisMax);
// The first `axes` axes of X, Y, Z, Rx, Ry, Rz.
VJ_API void VjSetAxisCount(int device, int32_t axes);
// The default shape, to change before VjSetShape.
VJ_API void VjDefaultShape(VjShape* out);
// A new shape; its axes go to their rest and its points of view to the centre.
VJ_API void VjSetShape(int device, const VjShape* shape);
// One axis's value in the state (VjAxis), and the first point of view's.
VJ_API void VjSetAxis(int device, int axis, int32_t value);
VJ_API void VjSetPov(int device, uint32_t value);
// The state every later GetDeviceState of the device returns.
VJ_API void VjSetState(int device, const VjState* state);
VJ_API void VjSetAxes(int device, int32_t x, int32_t y);
VJ_API void VjSetButton(int device, int button, int down);
VJ_API int VjGetInfo(int device, VjDeviceInfo* out);  // 0 for an unknown index
// A short loss: every acquired object of the device loses its acquisition (its
// notification event is set); the next Acquire heals it.
VJ_API void VjLoseInput(int device);
// The controller goes away: input lost as above, no longer enumerated or created,
// Acquire answers DIERR_UNPLUGGED.
VJ_API void VjUnplug(int device);
// It comes back and is enumerated again, at the same index and GUID. With
// `sameObjects` the objects made before the unplug can be acquired again; without,
// they stay unplugged for good and only a new object reads it.
VJ_API void VjReplug(int device, int sameObjects);
// Notification accepted but never signalled (1), or signalled again (0, the default):
// an accepted event is set on every change of the scripted state while acquired.
// A refusal is scripted as VJ_NOTIFY's result.
VJ_API void VjSetSilent(int device, int silent);

// Every EnumDevices takes `milliseconds` (real time) before it lists, as a slow
// driver makes it; 0, the default, lists at once.
VJ_API void VjSetEnumDelay(uint32_t milliseconds);
// While held, EnumDevices does not return (a search that hangs); lifting lets it go on.
VJ_API void VjHoldEnums(int hold);
VJ_API int32_t VjEnumsUnderWay();  // EnumDevices calls begun and not yet returned

// The joystick id the controller answers with, in DirectInput (DIPROP_JOYSTICKID) and
// in the platform's joy* functions.
VJ_API void VjSetJoystickId(int device, int32_t id);
// The product name, in DirectInput's device instance and in joyGetDevCapsW (where a
// name of 32 characters or more fills the whole field, unterminated, as a driver may).
// Empty (the default "zvjoy virtual controller" otherwise) gives no name.
VJ_API void VjSetProductName(int device, const wchar_t* name);

// The platform's joystick functions over the same controllers, for the lanes to answer
// joyGetNumDevs, joyGetPosEx and joyGetDevCapsW with: 16 ids; an id answers while an
// attached controller has it.
VJ_API uint32_t VjJoyGetNumDevs();
VJ_API uint32_t VjJoyGetPosEx(uint32_t id, void* joyInfoEx);
VJ_API uint32_t VjJoyGetDevCaps(uint32_t id, void* joyCapsW, uint32_t size);

// ---- Used by the COM wrappers, not by tests.
// The product name DirectInput describes the device with; false for an unknown index.
VJ_API int VjProductName(int device, wchar_t* out, int capacity);
// Counts the call and gives the scripted result of the device (CREATE, CAPS, ...).
VJ_API int32_t VjDeviceCall(int device, int op);
VJ_API int32_t VjGlobalCall(int op);
VJ_API void VjNoteWindow(int device, uint64_t window);
// A device object: made for a controller, then asked for the acquisition, reads and
// notification ops (SET_DATA_FORMAT, ACQUIRE, UNACQUIRE, POLL, GET_STATE, NOTIFY with
// `event`), which
// the model answers from the object's own state; GET_STATE copies the state into
// `out` when it answers DI_OK. -1 when the controller is unknown.
VJ_API int VjObjectOpen(int device);
VJ_API void VjObjectClose(int object);
VJ_API int32_t VjObjectCall(int object, int op, void* event, VjState* out);
VJ_API void VjDirectInputCreated(int delta);
// Around each EnumDevices: its delay and hold.
VJ_API void VjEnumBegin();
VJ_API void VjEnumEnd();
