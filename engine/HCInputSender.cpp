#include "engine/HCInputSender.h"

#include <cstdint>
#include <cstring>

static_assert(sizeof(void*) != 4 || sizeof(INPUT) == 28, "the 32-bit INPUT record is 28 bytes");

namespace {

// The keyboard's extended part, sent with KEYEVENTF_EXTENDEDKEY. Windows marks these
// with an E0 prefix in MAPVK_VK_TO_VSC_EX but not every platform does, so the set is ours.
const BYTE kExtendedKeys[] = {
    VK_PRIOR,  VK_NEXT,   VK_END,  VK_HOME, VK_LEFT,   VK_UP,     VK_RIGHT,    VK_DOWN,  VK_SNAPSHOT,
    VK_INSERT, VK_DELETE, VK_LWIN, VK_RWIN, VK_APPS,   VK_DIVIDE, VK_NUMLOCK,  VK_RCONTROL, VK_RMENU,
};

bool IsExtendedKey(WORD vk) {
  for (BYTE key : kExtendedKeys)
    if (key == vk) return true;
  return false;
}

void KeyRecord(INPUT& record, DWORD flags, WORD vk) {
  std::memset(&record, 0, sizeof record);
  record.type = INPUT_KEYBOARD;
  record.ki.wVk = vk;
  // Games and remote-desktop clients read the scan code, not the virtual key.
  record.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  record.ki.dwFlags = flags | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
}

void MouseRecord(INPUT& record, DWORD flags, LONG dx, LONG dy, DWORD data) {
  std::memset(&record, 0, sizeof record);
  record.type = INPUT_MOUSE;
  record.mi.dx = dx;
  record.mi.dy = dy;
  record.mi.mouseData = data;
  record.mi.dwFlags = flags;
}

}  // namespace

UINT HCInputSender::SendMouse(DWORD flags, LONG dx, LONG dy, DWORD data) {
  INPUT record;
  MouseRecord(record, flags, dx, dy, static_cast<DWORD>(static_cast<int32_t>(static_cast<int16_t>(data))));
  return SendInput(1, &record, sizeof(INPUT));
}

UINT HCInputSender::SendMousePair(DWORD first, DWORD second) {
  INPUT records[2];
  MouseRecord(records[0], first, 0, 0, 0);
  MouseRecord(records[1], second, 0, 0, 0);
  return SendInput(2, records, sizeof(INPUT));
}

UINT HCInputSender::SendKey(DWORD flags, WORD vk) {
  INPUT record;
  KeyRecord(record, flags, vk);
  return SendInput(1, &record, sizeof(INPUT));
}

UINT HCInputSender::SendKeyRepeat(WORD vk) {
  INPUT records[2];
  KeyRecord(records[0], KEYEVENTF_KEYUP, vk);
  KeyRecord(records[1], 0, vk);
  return SendInput(2, records, sizeof(INPUT));
}
