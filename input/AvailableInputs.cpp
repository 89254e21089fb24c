// Every input counts as present until the device's own objects are asked for.
#include "input/HCJoystick.h"

uint64_t HCJoystick::AvailableInputs() {
  HCLockGuard guard(lock);
  return (uint64_t(1) << kInputCount) - 1;
}
