// What the engine holds down, and the writers that must not leave it down: a new
// table, the configuration dialog taking over dispatch, a restart. Each decides under
// the engine lock; the releases go out once the outermost guard has let go of it.
#include "input/HCJoystick.h"

void HCJoystick::ReleaseHeldOutputs() {
  HCOutputGuard guard(lock, &sender);
  StopStickMotion();
  uint64_t held = heldMask;
  heldMask = 0;
  ignoreMask |= held;
  for (int i = 0; held && heldTable && i < kInputCount; ++i) {
    if (!(held >> i & 1)) continue;
    MappingEntry* entry = &heldTable->entries[i];
    uint32_t type = static_cast<uint32_t>(entry->type);
    if (type < ACT_COUNT) (this->*actionHandlers[type])(entry, EV_RELEASE);
    entry->pressStamp = entry->releaseStamp = entry->fireStamp = 0;
  }
}

void HCJoystick::IgnoreHeldInputs() {
  HCOutputGuard guard(lock, &sender);
  ReleaseHeldOutputs();
  ignoreMask |= prevMask & kEntryBits;
}

void HCJoystick::ReplaceTable(MappingTable& live, const MappingTable& incoming) {
  HCOutputGuard guard(lock, &sender);
  IgnoreHeldInputs();
  live = incoming;
}

void HCJoystick::SetDispatchConfiguring(HIEditSink* dialog) {
  HCOutputGuard guard(lock, &sender);
  ReleaseHeldOutputs();
  configDialog = dialog;
  dispatch = &HCJoystick::DispatchConfiguring;
}

void HCJoystick::SetDispatchNormal() {
  HCOutputGuard guard(lock, &sender);
  configDialog = nullptr;
  dispatch = &HCJoystick::DispatchNormal;
  IgnoreHeldInputs();
}
