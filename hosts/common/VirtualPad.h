// The virtual controller as a host scripts it: the Vj* functions of zvjoy.dll,
// the DirectInput server that COM loads for the plug-in. Loading the same file
// here gives the same module, so the script and the plug-in share one model.
// Where zvjoy.dll is absent (a real Windows machine) Present() is false.
#pragma once
#include <windows.h>

#include <string>

#include "vjoy/VirtualControllers.h"

class VirtualPad {
 public:
  VirtualPad() = default;
  ~VirtualPad();
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  // zvjoy.dll from the given folder (with its trailing backslash).
  bool Load(const std::wstring& folder);
  bool Present() const { return module != nullptr; }
  HMODULE Module() const { return module; }

  void Reset() { reset(); }
  int AddDevice() { return addDevice(); }
  void SetRange(int device, int32_t axisMin, int32_t axisMax) { setRange(device, axisMin, axisMax); }
  void SetAxes(int device, int32_t x, int32_t y) { setAxes(device, x, y); }
  void SetButton(int device, int button, bool down) { setButton(device, button, down ? 1 : 0); }
  // The default shape with `axes` (bit a: VjAxis a) resting at `rest`, and `povs` points of view.
  void SetShape(int device, uint32_t axes, int povs, int32_t rest);
  void SetAxis(int device, int axis, int32_t value) { setAxis(device, axis, value); }
  void SetPov(int device, uint32_t value) { setPov(device, value); }
  void SetResult(int device, int op, int32_t hresult) { setResult(device, op, hresult); }
  void Unplug(int device) { unplug(device); }
  void Replug(int device, bool sameObjects) { replug(device, sameObjects ? 1 : 0); }
  int GlobalCalls(int op) { return globalCalls(op); }
  // Every enumeration takes this long, as with a slow driver.
  void SetEnumDelay(uint32_t milliseconds) { setEnumDelay(milliseconds); }
  bool GetInfo(int device, VjDeviceInfo* info) { return getInfo(device, info) != 0; }
  int Calls(int device, int op);

 private:
  HMODULE module = nullptr;
  decltype(&VjReset) reset = nullptr;
  decltype(&VjAddDevice) addDevice = nullptr;
  decltype(&VjSetRange) setRange = nullptr;
  decltype(&VjSetAxes) setAxes = nullptr;
  decltype(&VjSetButton) setButton = nullptr;
  decltype(&VjDefaultShape) defaultShape = nullptr;
  decltype(&VjSetShape) setShape = nullptr;
  decltype(&VjSetAxis) setAxis = nullptr;
  decltype(&VjSetPov) setPov = nullptr;
  decltype(&VjSetResult) setResult = nullptr;
  decltype(&VjGetInfo) getInfo = nullptr;
  decltype(&VjUnplug) unplug = nullptr;
  decltype(&VjReplug) replug = nullptr;
  decltype(&VjGlobalCalls) globalCalls = nullptr;
  decltype(&VjSetEnumDelay) setEnumDelay = nullptr;
};
