// What the engine holds down, and the writers that must not leave it down: a new
// table, the configuration dialog taking over dispatch, a restart.
#include "input/HCJoystick.h"

void HCJoystick::ReleaseHeldOutputs() {
  HCLockGuard guard(lock);
  uint32_t held = heldMask;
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
  HCLockGuard guard(lock);
  ReleaseHeldOutputs();
  ignoreMask |= prevMask & kEntryBits;
}

void HCJoystick::ReplaceTable(MappingTable& live, const MappingTable& incoming) {
  HCLockGuard guard(lock);
  IgnoreHeldInputs();
  live = incoming;
}

void HCJoystick::SetDispatchConfiguring(HCDlgConfig* dialog, HWND window) {
  HCLockGuard guard(lock);
  ReleaseHeldOutputs();
  configWindow = window;
  configDialog = dialog;
  dispatch = &HCJoystick::DispatchConfiguring;
}

void HCJoystick::SetDispatchNormal() {
  HCLockGuard guard(lock);
  configDialog = nullptr;
  configWindow = nullptr;
  dispatch = &HCJoystick::DispatchNormal;
  IgnoreHeldInputs();
}
