#include "input/HCJoystick.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstring>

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
  if (sender.Room() < 2 * kInputCount) return;
  if (!ReadState(state)) {
    NoteFailedRead();
    return;
  }
  uint32_t mask = InputMask(*state);
  if (controllerGone) {
    // Back after it was given up (or another in its place): what is down now gives
    // nothing until released and pressed again.
    controllerGone = false;
    ignoreMask |= mask & kEntryBits;
  }
  (this->*dispatch)(table, mask);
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

uint32_t HCJoystick::InputMask(const DIJOYSTATE& state) const {
  uint32_t mask = 0;
  if (state.lX < lowThreshold)
    mask |= 1u;
  else if (state.lX > highThreshold)
    mask |= 2u;
  if (state.lY < lowThreshold)
    mask |= 4u;
  else if (state.lY > highThreshold)
    mask |= 8u;
  // Button n sets bit (4 + n) mod 32: buttons 28 to 31 merge into the four directions.
  uint32_t bit = 1u << 4;
  for (int n = 0; n < 32; ++n) {
    if (state.rgbButtons[n] & 0x80) mask |= bit;
    bit = bit << 1 | bit >> 31;
  }
  return mask;
}
