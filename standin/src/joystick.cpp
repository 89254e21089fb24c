// Stand-in for WinMM's joystick functions: the virtual controllers (vjoy/) answer,
// as the test program's hooks make them answer under Wine.
#include <mmsystem.h>

#include "vjoy/VirtualControllers.h"

UINT WINAPI joyGetNumDevs() { return VjJoyGetNumDevs(); }

MMRESULT WINAPI joyGetPosEx(UINT id, LPJOYINFOEX info) { return VjJoyGetPosEx(id, info); }

MMRESULT WINAPI joyGetDevCapsW(UINT_PTR id, LPJOYCAPSW caps, UINT size) {
  return VjJoyGetDevCaps(static_cast<uint32_t>(id), caps, size);
}
