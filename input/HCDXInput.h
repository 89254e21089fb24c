// A DirectInput 8 connection to one game controller: the first attached one that
// can be created, in the standard joystick format, acquired for non-exclusive
// background use.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <dinput.h>

#include <cstdint>

#include "base/HCLock.h"

// Closed (both pointers null) or open (format set, range found, device acquired).
struct DeviceConnection {
  IDirectInput8W* directInput;  // one reference owned
  IDirectInputDevice8W* device;  // one reference owned
  DIDEVCAPS caps;
  int32_t rangeFound;
  int32_t axisMin;
  int32_t axisMax;
  int32_t axisCentre;
};

// (a + b) / 2 truncated toward zero, without overflow for any pair of int32 values.
int32_t AxisMidpoint(int32_t a, int32_t b);

class HCDXInput {
 public:
  HCDXInput();
  virtual ~HCDXInput();
  HCDXInput(const HCDXInput&) = delete;
  HCDXInput& operator=(const HCDXInput&) = delete;

  // Host thread. Builds a whole new connection first and swaps it in under the
  // engine lock, never during a pass; on failure the previous one stays in use. 1 or 0.
  int OpenController(HINSTANCE module, HWND window);
  // Polling thread, under the engine lock: 1 when `state` holds a fresh 80-byte state.
  int ReadState(DIJOYSTATE* state);
  // Serialises a pass with everything that replaces what the pass reads; recursive.
  HCLock& EngineLock() { return lock; }

  DeviceConnection connection;
  int (HCDXInput::*pollStep)();  // PollDevice until the device says it needs no polling
  HCLock lock;
  int comInitialized;  // CoInitialize gave S_OK or S_FALSE, so CoUninitialize is owed

 protected:
  // Called under the engine lock right after a new connection was swapped in.
  virtual void OnConnectionReplaced() {}

  // A connection while it is built: what it holds is released unless handed over.
  class PendingConnection {
   public:
    PendingConnection() { ClearConnection(record); }
    ~PendingConnection() { ReleaseConnection(record); }
    PendingConnection(const PendingConnection&) = delete;
    PendingConnection& operator=(const PendingConnection&) = delete;
    DeviceConnection Detach() {
      DeviceConnection built = record;
      ClearConnection(record);
      return built;
    }
    DeviceConnection record;
  };

  static void ClearConnection(DeviceConnection& record);
  static int CreateDirectInput(DeviceConnection& record, HINSTANCE module);
  static int OpenDevice(DeviceConnection& record, HWND window);
  static void ReleaseConnection(DeviceConnection& record);
  static BOOL CALLBACK EnumDeviceProc(LPCDIDEVICEINSTANCEW instance, LPVOID ref);
  static BOOL CALLBACK EnumAxisProc(LPCDIDEVICEOBJECTINSTANCEW object, LPVOID ref);
  int PollDevice();
  int SkipPoll();
};
