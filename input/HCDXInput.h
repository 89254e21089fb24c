// A DirectInput 8 connection to one game controller, in the standard joystick format,
// acquired for non-exclusive background use: the chosen one, the attached controller
// whose joystick id (DIPROP_JOYSTICKID, the id WinMM and the device list number it by)
// is the table's deviceIndex; where none has it, the first attached one, a fallback.
//
// Looks. While the connection is lost, while on a fallback, and while no controller
// could be opened at all (waiting), a controller is looked for about once every
// kReconnectMs, and at once when a device arrives: a lost or waiting connection takes
// the chosen one or else the first, a fallback only the chosen one. The pass decides
// under the engine lock whether a look is due. The search thread (HCDeviceSearch) does
// the look, which enumerates outside any lock, and hands the ready connection over
// under the lock; the polling thread swaps it in before its next pass, so no pass waits
// for an enumeration. LookIfDue does the three steps at once on the calling thread.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <dinput.h>

#include <cstdint>
#include <utility>

#include "base/HCComInit.h"
#include "base/HCComPtr.h"
#include "base/HCHandle.h"
#include "base/HCLock.h"

class HCDeviceSearch;

// Axes read beside X and Y, in this order: each gives two inputs, below and above its rest.
enum ExtraAxis { AXIS_Z = 0, AXIS_RX, AXIS_RY, AXIS_RZ, EXTRA_AXIS_COUNT };

// One extra axis as the device has it. Its rest, and the thresholds around it, come
// from the first good reading after the open.
struct AxisShape {
  bool present;     // the device has it; an absent axis never sets a bit
  int32_t min;      // its DIPROP_RANGE, 0 to 65535 where refused
  int32_t max;
  int32_t rest;
  int64_t below;    // a value under this sets its "-" input
  int64_t above;    // over this its "+" input
};

// Closed (both pointers null) or open (format set, range found, device acquired).
// Moved, never copied: each pointer owns one reference.
struct DeviceConnection {
  HCComPtr<IDirectInput8W> directInput;
  HCComPtr<IDirectInputDevice8W> device;
  DIDEVCAPS caps;
  int32_t rangeFound;
  int32_t axisMin;
  int32_t axisMax;
  int32_t axisCentre;
  int32_t joystickId;  // the device's DIPROP_JOYSTICKID, or kNoJoystickId where the platform does not tell
  int32_t hasHat;      // a point of view to read in rgdwPOV[0]
  AxisShape axes[EXTRA_AXIS_COUNT];
  bool restTaken;      // the axes' rests are set: a good reading came since the open
  HCHandle notifyOwned;  // the handle the device notifies, where the connection owns it (a search's)
};

const int32_t kNoJoystickId = -1;

// Whether a device of joystick id `id` is the one `deviceIndex` chooses. A device whose
// id the platform does not tell is the choice of deviceIndex 0, as the first controller
// always was.
int IsChosenId(int32_t id, int32_t deviceIndex);

// (a + b) / 2 truncated toward zero, without overflow for any pair of int32 values.
int32_t AxisMidpoint(int32_t a, int32_t b);

class HCDXInput {
 public:
  HCDXInput();
  virtual ~HCDXInput();
  HCDXInput(const HCDXInput&) = delete;
  HCDXInput& operator=(const HCDXInput&) = delete;

  // A connection while it is built: what it holds is released unless handed over.
  class PendingConnection {
   public:
    PendingConnection() { ClearConnection(record); }
    ~PendingConnection() { ReleaseConnection(record); }
    PendingConnection(const PendingConnection&) = delete;
    PendingConnection& operator=(const PendingConnection&) = delete;
    DeviceConnection Detach() {
      DeviceConnection built = std::move(record);
      ClearConnection(record);
      return built;
    }
    DeviceConnection record;
  };

  // Host thread. Opens the chosen controller, else the first attached one: builds a
  // whole new connection first and swaps it in under the engine lock, never during a
  // pass; on failure the previous one stays in use. 1 or 0. The window is kept for the
  // looks; where no controller could be opened and none is open, the DirectInput object
  // is kept to look with (CanLook).
  int OpenController(HINSTANCE module, HWND window);
  // Host thread: the deviceIndex that later opens and looks choose by.
  void SetChosenId(int32_t deviceIndex);
  // Host thread: a new choice takes effect at once. Connected to another controller, the
  // chosen one is opened and swapped in (what the engine holds is released, the inputs
  // down on it ignored until pressed again); where it is not attached, the connection
  // goes on as a fallback and the looks move to it when it comes. 1 when it moved.
  int ChooseController(int32_t deviceIndex);
  // A connection is open, or a DirectInput object is kept to wait for a controller with.
  int CanLook();
  // Takes the lock: 1 with the joystick id of the controller in use (kNoJoystickId where
  // the platform does not tell it), or 0 and kNoJoystickId while there is none: waiting,
  // or lost (reads and Acquire have failed for kLostMs).
  int ControllerInUse(int32_t* joystickId);
  // Polling thread, under the engine lock: 1 when `state` holds a fresh 80-byte state.
  // A failed read gives no sample and one Acquire attempt.
  int ReadState(DIJOYSTATE* state) REQUIRES(lock);
  // Outside the engine lock: the look a pass found due, if any (see Looks above), with
  // the window the host last gave, built and swapped in; 1 when a new connection is in use.
  int LookIfDue();

  // What a look needs, taken under the lock, so that it can be built outside it by
  // whichever thread: the DirectInput object to enumerate with (a reference of its own),
  // the window, the choice, and the event the device is to notify (with `notifyOwned`,
  // a handle the order owns, which the connection keeps).
  struct LookOrder {
    int kind = 0;
    HCComPtr<IDirectInput8W> input;
    HWND window = nullptr;
    int32_t deviceIndex = 0;
    HANDLE notify = nullptr;
    HCHandle notifyOwned;
  };
  // The look due now, taken: 0 when none.
  int TakeLook(LookOrder& order);
  // Enumerates and opens what `order` asks for; touches nothing of the object, so a
  // search may outlive it. 1 when `built` holds an open connection.
  static int BuildLook(LookOrder& order, PendingConnection& built);
  // Polling thread, outside the engine lock, before each pass: swaps in what the search
  // thread built, if anything. 1 when a new connection is in use.
  int SwapInSearched();
  // Host thread: the search thread does the looks from now on (a running one stays),
  // or no longer: a search under way is waited for `wait` ms at most, then left to end
  // on its own. Neither waits for the engine lock.
  int StartSearches(HINSTANCE module);
  void EndSearches(DWORD wait);
  // Set by the device on every change of its state, when it accepts notification; one
  // auto-reset event for the object's whole life, whichever device is open.
  HANDLE ChangeEvent() const { return changeEvent.Get(); }
  // Serialises a pass with everything that replaces what the pass reads; recursive.
  HCLock& EngineLock() RETURN_CAPABILITY(lock) { return lock; }

  DeviceConnection connection GUARDED_BY(lock);
  // PollDevice until the device says it needs no polling
  int (HCDXInput::*pollStep)() GUARDED_BY(lock);
  HCLock lock;
  HCComInit com;  // COM belongs to the host's thread: only a CoInitialize that counted is undone
  HWND openWindow GUARDED_BY(lock);      // the window of the last OpenController, for reconnecting
  bool readFailing GUARDED_BY(lock);  // the last read failed
  DWORD readFailStart GUARDED_BY(lock);  // clock at the first failed read of the current run
  bool acquireFailing GUARDED_BY(lock);  // the Acquire after the last failed read failed too
  DWORD reconnectStamp GUARDED_BY(lock);  // clock of the last look (or open), or of the run's first failure
  int32_t lookDue GUARDED_BY(lock);  // the look a pass found due (LOOK_*), for LookIfDue where no search thread runs
  HCLock searchLock;  // guards `search`; taken after the engine lock, never before it
  HCDeviceSearch* search GUARDED_BY(searchLock);  // null: looks wait for LookIfDue
  int32_t chosenId GUARDED_BY(lock);  // the deviceIndex controllers are chosen by
  bool onChosen GUARDED_BY(lock);  // the open connection is the chosen controller: nothing to look for
  // While no connection is open: what the looks enumerate with.
  HCComPtr<IDirectInput8W> waitInput GUARDED_BY(lock);

  // What a look takes: the chosen controller or else the first (lost or waiting), or the
  // chosen one only (on a fallback). LOOK_HOST: an open the host asked for.
  enum LookKind { LOOK_NONE, LOOK_ANY, LOOK_CHOSEN, LOOK_HOST };

 protected:
  // Called under the engine lock right after a new connection was swapped in; `moving`
  // when a look or a new choice brought it, not the host's open.
  virtual void OnConnectionReplaced(int moving) REQUIRES(lock) {}
  // Takes the engine lock around Exchange; the joystick's guard also sends, once it is
  // let go, what the swap released.
  virtual int GuardedExchange(PendingConnection& built, DeviceConnection& previous, int moving, int expected);


  static void ClearConnection(DeviceConnection& record);
  static int CreateDirectInput(DeviceConnection& record, HINSTANCE module);
  // The device of `record.directInput` that `deviceIndex` chooses, else (unless
  // `chosenOnly`) the first attached one, opened. Notification goes to `changeEvent` if
  // the device takes it; a refusal fails nothing.
  static int OpenDevice(DeviceConnection& record, HWND window, HANDLE changeEvent, int32_t deviceIndex,
                        int chosenOnly);
  // Makes `built` the connection in use, under the engine lock, unless the look
  // `expected` is no longer called for then; the previous one is released after,
  // outside it. 1 when swapped in.
  int SwapIn(PendingConnection& built, int moving, int expected);
  // Lock held: the swap itself.
  int Exchange(PendingConnection& built, DeviceConnection& previous, int moving, int expected) REQUIRES(lock);
  // Lock held: the look the connection's state calls for now, timing aside.
  int LookNeeded() const REQUIRES(lock);
  // Lock held: the look a device arrival calls for; a connection whose reads fail is
  // looked past only once it is lost.
  int ArrivalLook() const REQUIRES(lock);
  // Lock held: `kind` is due; with a search thread, it is ordered from it now.
  void MarkLookDue(int kind) REQUIRES(lock);
  // Lock held: a device arrived since the last pass: the look it calls for, ordered now.
  void OrderOnArrival() REQUIRES(lock);
  // Lock held: the order for a look of `kind`, if the connection still calls for it.
  int MakeOrder(LookOrder& order, int kind) REQUIRES(lock);
  // Lock held: a new DirectInput reference to enumerate with, or null.
  HCComPtr<IDirectInput8W> LookInput() const REQUIRES(lock);
  static void ReleaseConnection(DeviceConnection& record);
  static int32_t ReadJoystickId(IDirectInputDevice8W* device);
  // Which of the hat and the extra axes the device has, with each axis's range.
  static void ReadShape(DeviceConnection& record);
  static BOOL CALLBACK EnumDeviceProc(LPCDIDEVICEINSTANCEW instance, LPVOID ref);
  static BOOL CALLBACK EnumAxisProc(LPCDIDEVICEOBJECTINSTANCEW object, LPVOID ref);
  int PollDevice() REQUIRES(lock);
  int SkipPoll() REQUIRES(lock);

  HCHandle changeEvent;
};

// A connection is lost once reads have failed for this long with Acquire failing.
const DWORD kLostMs = 1000;
// A lost connection looks for a controller this often.
const DWORD kReconnectMs = 1000;
// The longest a stop or a release waits for a search under way.
const DWORD kSearchEndWait = 2000;
