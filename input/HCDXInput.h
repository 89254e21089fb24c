// A DirectInput 8 connection to one game controller: the first attached one that
// can be created, in the standard joystick format, acquired for non-exclusive
// background use.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <dinput.h>

#include <cstdint>

#include "base/HCHandle.h"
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
  // The window is kept for reconnecting.
  int OpenController(HINSTANCE module, HWND window);
  // Polling thread, under the engine lock: 1 when `state` holds a fresh 80-byte state.
  // A failed read gives no sample and one Acquire attempt.
  int ReadState(DIJOYSTATE* state);
  // Polling thread, outside the engine lock. While the connection is lost (reads failing
  // for kLostMs and Acquire failing), about once every kReconnectMs: opens the first
  // attached game controller as OpenController does, with the window it was given, and
  // swaps it in. 1 when a new connection is in use. Whether it is time is decided by
  // the pass's read, under the lock: connected, this only reads one flag.
  int ReconnectIfLost();
  // Set by the device on every change of its state, when it accepts notification; one
  // auto-reset event for the object's whole life, whichever device is open.
  HANDLE ChangeEvent() const { return changeEvent.Get(); }
  // Serialises a pass with everything that replaces what the pass reads; recursive.
  HCLock& EngineLock() { return lock; }

  DeviceConnection connection;
  int (HCDXInput::*pollStep)();  // PollDevice until the device says it needs no polling
  HCLock lock;
  int comInitialized;  // CoInitialize gave S_OK or S_FALSE, so CoUninitialize is owed
  HWND openWindow;      // the window of the last OpenController, for reconnecting
  int32_t readFailing;  // the last read failed
  DWORD readFailStart;  // clock at the first failed read of the current run
  int32_t acquireFailing;  // the Acquire after the last failed read failed too
  DWORD reconnectStamp;    // clock of the last reconnect attempt, or of the run's first failure
  int32_t reconnectDue;    // the last read found the connection lost and a look due; polling thread only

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
  // Notification goes to `changeEvent` if the device takes it; a refusal fails nothing.
  static int OpenDevice(DeviceConnection& record, HWND window, HANDLE changeEvent);
  // Makes `built` the connection in use, under the engine lock; the previous one is
  // released after, outside it.
  void SwapIn(PendingConnection& built);
  static void ReleaseConnection(DeviceConnection& record);
  static BOOL CALLBACK EnumDeviceProc(LPCDIDEVICEINSTANCEW instance, LPVOID ref);
  static BOOL CALLBACK EnumAxisProc(LPCDIDEVICEOBJECTINSTANCEW object, LPVOID ref);
  int PollDevice();
  int SkipPoll();

  HCHandle changeEvent;
};

// A connection is lost once reads have failed for this long with Acquire failing.
const DWORD kLostMs = 1000;
// A lost connection looks for a controller this often.
const DWORD kReconnectMs = 1000;
