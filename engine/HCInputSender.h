// Synthetic keyboard and mouse input: each operation is exactly one SendInput call
// and returns its result.
#pragma once
#include <windows.h>

class HCInputSender {
 public:
  // One mouse record; `data` is taken as a signed 16-bit value (a wheel delta).
  UINT SendMouse(DWORD flags, LONG dx, LONG dy, DWORD data);
  // Two mouse records with no movement, in this order.
  UINT SendMousePair(DWORD first, DWORD second);
  // One key record with the key's scan code, flagged extended for the keyboard's extended part.
  UINT SendKey(DWORD flags, WORD vk);
  // Key up then key down in one call: a key held by the mapping stays down.
  UINT SendKeyRepeat(WORD vk);
};
