// The controller object: DirectInput connection (HCDXInput), the sampling of one
// state per pass into the input mask, and the mapping engine that turns the mask's
// edges into keyboard and mouse input through the entries of the mapping table.
//
// Threads. The host thread opens the controller, sets the thresholds, replaces the
// table and swaps the dispatch handler; the polling thread calls Sample. Every one of
// those takes the engine lock (EngineLock(), recursive), so a pass sees each entry
// wholly old or wholly new and no device is released while it is being read. A pass
// takes the lock once and allocates nothing. Nothing is sent while the lock is held:
// the engine decides under it (held outputs, stamps, the speed offset) and the sender
// notes the records, which go out in order once the lock is let go (HCOutputGuard).
//
// Held outputs. The engine keeps, per entry, whether it holds that entry's output
// down (a key, a mouse button in a press phase, a cursor speed change): it sends a
// release or a repeat only for an output it pressed, and a press only for one that is
// up. ReleaseHeldOutputs sends exactly the up records of what it holds; those inputs
// then give nothing, their release included, until released and pressed again.
// The same happens, without asking, once reads have failed on every pass for 500 ms,
// and when the connection moves to another controller (the chosen one came, or was
// chosen); when reads come back (the same controller, a reconnected one, or the one
// moved to), whatever is down then gives nothing until released and pressed again.
#pragma once
#include <windows.h>

#include <cstdint>

#include "engine/EngineEvents.h"
#include "engine/HIEditSink.h"
#include "engine/HCInputSender.h"
#include "engine/StickMotion.h"
#include "input/HCDXInput.h"
#include "mapping/MappingTable.h"

class HCJoystick : public HCDXInput {
 public:
  typedef void (HCJoystick::*DispatchHandler)(MappingTable* table, uint64_t mask);
  typedef int (HCJoystick::*TransitionHandler)(MappingEntry* entry, int* event);
  typedef int (HCJoystick::*ActionHandler)(MappingEntry* entry, int event);

  HCJoystick();
  ~HCJoystick() override;

  // ---- Host thread; each takes the engine lock.
  // highThreshold and lowThreshold from the connection's axis range. A successful
  // OpenController already does this while it swaps the connection in.
  void SetThresholds();
  // Releases the held outputs, copies the whole table, and ignores the inputs that are
  // down now until they are released and pressed again.
  void ReplaceTable(MappingTable& live, const MappingTable& incoming);
  void ReleaseHeldOutputs();
  // Inputs down now (prevMask) give nothing, their release included, until released and
  // pressed again; what the engine held for them is released first.
  void IgnoreHeldInputs();
  // The configuration dialog takes over dispatch (held outputs are released first), or
  // hands it back (the inputs down at that moment are ignored until pressed again).
  // Its requests go to `dialog`; a pass runs under the lock these take, so once
  // SetDispatchNormal has returned no pass reaches the dialog.
  void SetDispatchConfiguring(HIEditSink* dialog);
  void SetDispatchNormal();
  // Takes the engine lock: the inputs the connected device has (bit i: input i), 0
  // while none is connected. The stick and the 32 buttons always; the hat's four and
  // each extra axis's two where the device has them.
  uint64_t AvailableInputs();
  // Takes the engine lock: pair `pair`'s deflection on the last good reading, as the
  // stick dialog shows it live; 0 (and no deflection) without a reading since the
  // controller was opened or last failed, or where the device lacks the pair's axes.
  int LatestDeflection(int pair, StickDeflection* d);

  // ---- Polling thread: one pass. Reads the controller into `state`, builds the input
  // mask and hands it with the table to the current dispatch handler.
  void Sample(MappingTable* table, DIJOYSTATE* state);
  // Bits 0 to 31 the stick and the buttons; the hat's and the extra axes' bits only
  // where the connection has them.
  uint64_t InputMask(const DIJOYSTATE& state) const REQUIRES(lock);
  // Each extra axis's rest from this reading, and the thresholds around it.
  void TakeRest(const DIJOYSTATE& state) REQUIRES(lock);

  // ---- A stick as a mouse (StickMouse.cpp): the pairs in cursor or wheel mode move by
  // how far they are pushed and the time since the last pass; a normal pass calls it
  // after its inputs. A pair in either mode gives none of its four direction inputs.
  void MoveByStick(const MappingTable& table, const DIJOYSTATE& state) REQUIRES(lock);
  // The pairs' carries dropped and their timing started afresh: a new table, a stop, a
  // lost or new controller, or the dialog taking over.
  void StopStickMotion() REQUIRES(lock);
  // A pair is outside its dead zone in cursor or wheel mode: the next pass comes soon.
  bool StickMoving() const REQUIRES(lock) { return stickMoving != 0; }
  // Pair `pair`'s deflection in this state; 0 where the device lacks one of its axes.
  int PairDeflection(int pair, const DIJOYSTATE& state, StickDeflection* d) const REQUIRES(lock);

  // ---- Dispatch handlers; they and everything they call run under the engine lock
  void DispatchNormal(MappingTable* table, uint64_t mask) REQUIRES(lock);
  void DispatchConfiguring(MappingTable* table, uint64_t mask) REQUIRES(lock);

  // ---- Transition handlers, then timing modes: non-zero means call the action handler with *event.
  int OnIdle(MappingEntry* entry, int* event) REQUIRES(lock);
  int OnPressed(MappingEntry* entry, int* event) REQUIRES(lock);
  int OnReleased(MappingEntry* entry, int* event) REQUIRES(lock);
  int OnHeld(MappingEntry* entry, int* event) REQUIRES(lock);
  int ModeNone(MappingEntry* entry, int* event) REQUIRES(lock);
  int ModeAutoRelease(MappingEntry* entry, int* event) REQUIRES(lock);
  int ModeAutoRepeat(MappingEntry* entry, int* event) REQUIRES(lock);

  // ---- Action handlers; results are ignored.
  int ActNone(MappingEntry* entry, int event) REQUIRES(lock);
  int ActKey(MappingEntry* entry, int event) REQUIRES(lock);
  int ActMouse(MappingEntry* entry, int event) REQUIRES(lock);
  int ActMove(MappingEntry* entry, int event) REQUIRES(lock);
  int ActSpeedUp(MappingEntry* entry, int event) REQUIRES(lock);
  int ActSpeedDown(MappingEntry* entry, int event) REQUIRES(lock);
  int ActCursorPos(MappingEntry* entry, int event) REQUIRES(lock);
  int ActCentre(MappingEntry* entry, int event) REQUIRES(lock);
  int CentreOnScreen() REQUIRES(lock);
  int CentreOnWindow() REQUIRES(lock);

  // The constructor's fill of transitionHandlers, modeHandlers and passHandlers.
  void FillTransitionTables();

  // Rows the constructor copies into the tables below.
  static const ActionHandler kActionRows[ACT_COUNT];
  static const TransitionHandler kTransitionRows[TR_COUNT];
  static const TransitionHandler kModeRows[MODE_COUNT];
  static const int32_t kMouseRows[5][3];
  static const int32_t kMoveVectors[4][2];

  HCInputSender sender GUARDED_BY(lock);  // notes under the lock, sends once it is let go
  int32_t highThreshold GUARDED_BY(lock);  // axis value above which right (X) or down (Y) is set
  int32_t lowThreshold GUARDED_BY(lock);   // axis value below which left (X) or up (Y) is set
  uint64_t prevMask GUARDED_BY(lock);      // mask of the last pass whose read succeeded
  int32_t speedOffset GUARDED_BY(lock);    // added to every cursor step
  HIEditSink* configDialog GUARDED_BY(lock);  // the open configuration dialog, or null
  int32_t mouseRows[5][3];    // types 2 to 6: down flags, up flags, mouseData
  int32_t moveVectors[4][2];  // types 7 to 10: x, y
  DispatchHandler dispatch GUARDED_BY(lock);
  ActionHandler actionHandlers[ACT_COUNT];
  TransitionHandler transitionHandlers[TR_COUNT];
  TransitionHandler modeHandlers[MODE_COUNT];
  // What a pass runs per transition and timing mode, one call per entry: made from the
  // two tables above by FillTransitionTables; the only one DispatchNormal reads.
  TransitionHandler passHandlers[TR_COUNT][MODE_COUNT];

  DWORD passTime GUARDED_BY(lock);           // the clock as the current dispatch pass began
  uint64_t heldMask GUARDED_BY(lock);        // bit i: the engine holds entry i's output down
  uint64_t ignoreMask GUARDED_BY(lock);      // bit i: input i gives nothing until a pass sees it up
  MappingTable* heldTable GUARDED_BY(lock);  // the table of the last normal dispatch: the held outputs are its entries
  bool controllerGone GUARDED_BY(lock);   // reads failed long enough to let go; the next good read starts afresh

  uint32_t motionPairs GUARDED_BY(lock);              // bit p: pair p is a cursor or a wheel this pass
  uint32_t stickMoving GUARDED_BY(lock);              // bit p: pair p was outside its dead zone last pass
  int32_t stickModes[kStickCount] GUARDED_BY(lock);   // each pair's mode on the last pass
  MotionCarry stickCarry[kStickCount] GUARDED_BY(lock) = {};  // what each pair has yet to move
  int64_t lastPassCounter GUARDED_BY(lock);           // performance counter at the last good pass; 0 none
  int64_t counterFrequency;                           // its ticks per second
  DIJOYSTATE latestState GUARDED_BY(lock);            // the last good reading, for LatestDeflection
  bool latestValid GUARDED_BY(lock);                  // latestState is of the connected controller

 protected:
  // Sets the thresholds for the new range; a move from another connection (or a look's)
  // also releases what the engine holds and ignores what is down at the first read.
  void OnConnectionReplaced(int moving) REQUIRES(lock) override;
  int GuardedExchange(PendingConnection& built, DeviceConnection& previous, int moving, int expected) override;
  // Sends the event through the entry's action handler unless it would press an output
  // already down, or release or repeat one that the engine does not hold.
  void Act(int index, MappingEntry* entry, int event) REQUIRES(lock);
  void NoteFailedRead() REQUIRES(lock);
};

// Held outputs are released once reads have failed on every pass for this long.
const DWORD kFailedReadReleaseMs = 500;
// Bits of the input mask that drive entries.
const uint64_t kEntryBits = (uint64_t{1} << kInputCount) - 1;
// The inputs every device has: the stick's four directions and the 32 buttons.
const uint64_t kStickAndButtonBits = 0xFFFFFFFFu;
// The hat's left, right, up and down are inputs 32 to 35; extra axis a's "-" and "+"
// are inputs 36 + 2a and 37 + 2a.
const int kHatFirstInput = 32;
const int kAxisFirstInput = 36;
// The pair each extra axis belongs to, by ExtraAxis: Z/Rz is pair 1, Rx/Ry pair 2.
const int kExtraAxisPair[EXTRA_AXIS_COUNT] = {1, 2, 2, 1};
// While a pair moves the cursor or the wheel, passes come at least this often (ms).
const DWORD kStickPassMs = 8;
// The most time one pass's motion counts: a pass held up longer does not jump the cursor.
const double kStickGapLimitMs = 100;
// Steps a pass's motion notes: one cursor move, and the two wheels in one.
const int kStickSteps = 2;
// Room a pass needs in the sender: a step per entry, a release of everything as many
// again, and the sticks' motion.
const int kPassRoom = 2 * kInputCount + kStickSteps;
