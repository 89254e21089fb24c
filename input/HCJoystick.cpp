#include "input/HCJoystick.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstring>

// A pass notes at most one step per entry, and a release of everything as many again.
static_assert(HCInputSender::kMaxSteps >= kPassRoom, "the sender holds a pass and a release");

HCJoystick::HCJoystick() : configDialog(nullptr) {
  std::memcpy(actionHandlers, kActionRows, sizeof actionHandlers);
  FillTransitionTables();
  dispatch = &HCJoystick::DispatchNormal;
  std::memcpy(mouseRows, kMouseRows, sizeof mouseRows);
  std::memcpy(moveVectors, kMoveVectors, sizeof moveVectors);
  highThreshold = lowThreshold = 0;
  prevMask = 0;
  speedOffset = 0;
  passTime = 0;
  heldMask = ignoreMask = 0;
  heldTable = nullptr;
  controllerGone = false;
  motionPairs = stickMoving = 0;
  lastPassCounter = 0;
  LARGE_INTEGER frequency;
  counterFrequency = QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 ? frequency.QuadPart : 1000;
  for (int p = 0; p < kStickCount; ++p) stickModes[p] = 0;
  StopStickMotion();
  std::memset(&latestState, 0, sizeof latestState);
  latestValid = false;
}

HCJoystick::~HCJoystick() {}

void HCJoystick::SetThresholds() {
  HCLockGuard guard(lock);
  highThreshold = AxisMidpoint(connection.axisCentre, connection.axisMax);
  lowThreshold = AxisMidpoint(connection.axisMin, connection.axisCentre);
}

// A pass between the swap and the unit's own threshold update would read the new
// device against the old range. Moving to another controller, nothing stays down that
// the old one pressed, and what is down on the new one gives nothing until pressed again.
void HCJoystick::OnConnectionReplaced(int moving) {
  SetThresholds();
  StopStickMotion();
  latestValid = false;  // another device's reading, or one against the old ranges
  if (!moving) return;
  ReleaseHeldOutputs();
  controllerGone = true;
}

// The releases a move notes go out once this guard lets go of the lock.
int HCJoystick::GuardedExchange(PendingConnection& built, DeviceConnection& previous, int moving, int expected) {
  HCOutputGuard guard(lock, &sender);
  return Exchange(built, previous, moving, expected);
}

void HCJoystick::Sample(MappingTable* table, DIJOYSTATE* state) {
  HCOutputGuard guard(lock, &sender);
  // While an earlier pass's input is still going out, the next waits, so that a
  // release of everything can always be noted after it.
  if (sender.Room() < kPassRoom) return;
  if (!ReadState(state)) {
    StopStickMotion();  // no reading, no motion: an unplugged stick does not drift on
    latestValid = false;
    NoteFailedRead();
    return;
  }
  // The first good reading of a connection is where its extra axes rest.
  if (!connection.restTaken) TakeRest(*state);
  latestState = *state;
  latestValid = true;
  motionPairs = 0;
  for (int p = 0; p < kStickCount; ++p)
    if (table->sticks[p].mode == STICK_CURSOR || table->sticks[p].mode == STICK_WHEEL) motionPairs |= 1u << p;
  uint64_t mask = InputMask(*state);
  if (controllerGone) {
    // Back after it was given up (or another in its place): what is down now gives
    // nothing until released and pressed again.
    controllerGone = false;
    ignoreMask |= mask & kEntryBits;
  }
  (this->*dispatch)(table, mask);
  if (dispatch == &HCJoystick::DispatchNormal)
    MoveByStick(*table, *state);
  else
    StopStickMotion();  // the dialog's passes send nothing
  prevMask = mask;
  ignoreMask &= mask;  // seen up, under whichever handler: its next press counts again
}

// A failed pass changes nothing; only a run of them long enough to mean the
// controller is gone lets go of what the engine holds down.
void HCJoystick::NoteFailedRead() {
  if (!readFailing || timeGetTime() - readFailStart < kFailedReadReleaseMs) return;
  controllerGone = true;
  if (heldMask) ReleaseHeldOutputs();
}

namespace {

// The extra axes' fields of the state, by ExtraAxis.
LONG DIJOYSTATE::*const kExtraAxisFields[EXTRA_AXIS_COUNT] = {&DIJOYSTATE::lZ, &DIJOYSTATE::lRx,
                                                              &DIJOYSTATE::lRy, &DIJOYSTATE::lRz};

// The hat's inputs, in the order of its entries, and by sector, up first and clockwise.
const uint64_t kHatLeft = 1, kHatRight = 2, kHatUp = 4, kHatDown = 8;
const uint64_t kHatSectorBits[] = {kHatUp,   kHatUp | kHatRight,  kHatRight, kHatDown | kHatRight,
                                   kHatDown, kHatDown | kHatLeft, kHatLeft,  kHatUp | kHatLeft};

const DWORD kPovFullCircle = 36000;  // hundredths of a degree

}  // namespace

uint64_t HCJoystick::InputMask(const DIJOYSTATE& state) const {
  uint32_t low = 0;
  if (!(motionPairs & 1)) {
    if (state.lX < lowThreshold)
      low |= 1u;
    else if (state.lX > highThreshold)
      low |= 2u;
    if (state.lY < lowThreshold)
      low |= 4u;
    else if (state.lY > highThreshold)
      low |= 8u;
  }
  // Button n sets bit (4 + n) mod 32: buttons 28 to 31 merge into the four directions.
  uint32_t bit = 1u << 4;
  for (int n = 0; n < 32; ++n) {
    if (state.rgbButtons[n] & 0x80) low |= bit;
    bit = bit << 1 | bit >> 31;
  }
  uint64_t mask = low;
  if (connection.hasHat) {
    // Centred is any value past the circle: 0xFFFF in the low word, as drivers report
    // it, is one of those.
    DWORD pov = state.rgdwPOV[0];
    if (pov < kPovFullCircle)
      mask |= kHatSectorBits[(pov + kPovFullCircle / 16) % kPovFullCircle / (kPovFullCircle / 8)] << kHatFirstInput;
  }
  for (int a = 0; a < EXTRA_AXIS_COUNT; ++a) {
    const AxisShape& axis = connection.axes[a];
    if (!axis.present || motionPairs >> kExtraAxisPair[a] & 1) continue;
    int64_t value = state.*kExtraAxisFields[a];
    if (value < axis.below)
      mask |= uint64_t{1} << (kAxisFirstInput + 2 * a);
    else if (value > axis.above)
      mask |= uint64_t{2} << (kAxisFirstInput + 2 * a);
  }
  return mask;
}

// Near an end (an eighth of the range) the axis rests there, as a trigger does; else
// in the middle. It presses a quarter of the range away from its rest.
void HCJoystick::TakeRest(const DIJOYSTATE& state) {
  connection.restTaken = true;
  for (int a = 0; a < EXTRA_AXIS_COUNT; ++a) {
    AxisShape& axis = connection.axes[a];
    int64_t value = state.*kExtraAxisFields[a];
    int64_t span = static_cast<int64_t>(axis.max) - axis.min;
    if (value - axis.min <= span / 8)
      axis.rest = axis.min;
    else if (axis.max - value <= span / 8)
      axis.rest = axis.max;
    else
      axis.rest = AxisMidpoint(axis.min, axis.max);
    axis.below = axis.rest - span / 4;
    axis.above = axis.rest + span / 4;
  }
}

uint64_t HCJoystick::AvailableInputs() {
  HCLockGuard guard(lock);
  if (!connection.device) return 0;
  uint64_t inputs = kStickAndButtonBits;
  if (connection.hasHat) inputs |= uint64_t{0xF} << kHatFirstInput;
  for (int a = 0; a < EXTRA_AXIS_COUNT; ++a)
    if (connection.axes[a].present) inputs |= uint64_t{3} << (kAxisFirstInput + 2 * a);
  return inputs;
}
