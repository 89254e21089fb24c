#include "engine/HCInputSender.h"

#include <cstring>

static_assert(sizeof(void*) != 4 || sizeof(INPUT) == 28, "the 32-bit INPUT record is 28 bytes");

const HCInputSender::StepHandler HCInputSender::kStepRows[STEP_COUNT] = {
    &HCInputSender::PerformInput,         // STEP_INPUT
    &HCInputSender::PerformJump,          // STEP_JUMP
    &HCInputSender::PerformScreenCentre,  // STEP_SCREEN_CENTRE
    &HCInputSender::PerformWindowCentre,  // STEP_WINDOW_CENTRE
};

namespace {

// The keyboard's extended part, sent with KEYEVENTF_EXTENDEDKEY: the keys whose scan
// code carries the E0 prefix. Windows marks them in MAPVK_VK_TO_VSC_EX but not every
// platform does, so the set is ours.
const BYTE kExtendedKeys[] = {
    VK_CANCEL,  VK_PRIOR,  VK_NEXT,    VK_END,     VK_HOME,  VK_LEFT,     VK_UP,   VK_RIGHT, VK_DOWN,
    VK_SNAPSHOT, VK_INSERT, VK_DELETE, VK_LWIN,    VK_RWIN,  VK_APPS,     VK_DIVIDE, VK_NUMLOCK,
    VK_RCONTROL, VK_RMENU,
};

bool IsExtendedKey(WORD vk) {
  // The browser, volume, media and launch keys, VK_BROWSER_BACK to VK_LAUNCH_APP2.
  if (vk >= VK_BROWSER_BACK && vk <= VK_LAUNCH_APP2) return true;
  for (BYTE key : kExtendedKeys)
    if (key == vk) return true;
  return false;
}

// Keys at the same place on every keyboard, with the set-1 code of that place (the E0
// prefix comes from the extended flag). A layout may know no code for some of them:
// Wine's answers 0 for the numpad digits, F13 to F24 and the media keys.
// Letters, digits and punctuation move with the layout, so they are not here.
struct FixedPlace {
  BYTE vk;
  BYTE scan;
};
const FixedPlace kFixedPlaces[] = {
    // Main block keys whose place no layout moves
    {VK_ESCAPE, 0x01}, {VK_BACK, 0x0E}, {VK_TAB, 0x0F}, {VK_RETURN, 0x1C}, {VK_SPACE, 0x39}, {VK_CAPITAL, 0x3A},
    {VK_SHIFT, 0x2A}, {VK_CONTROL, 0x1D}, {VK_MENU, 0x38},
    {VK_LSHIFT, 0x2A}, {VK_RSHIFT, 0x36}, {VK_LCONTROL, 0x1D}, {VK_RCONTROL, 0x1D}, {VK_LMENU, 0x38}, {VK_RMENU, 0x38},
    {VK_LWIN, 0x5B}, {VK_RWIN, 0x5C}, {VK_APPS, 0x5D}, {VK_SCROLL, 0x46},
    // Navigation
    {VK_INSERT, 0x52}, {VK_DELETE, 0x53}, {VK_HOME, 0x47}, {VK_END, 0x4F}, {VK_PRIOR, 0x49}, {VK_NEXT, 0x51},
    {VK_LEFT, 0x4B}, {VK_UP, 0x48}, {VK_RIGHT, 0x4D}, {VK_DOWN, 0x50},
    // Numpad: digits, Clear (5 without Num Lock), decimal point, operators, Num Lock
    {VK_NUMPAD0, 0x52}, {VK_NUMPAD1, 0x4F}, {VK_NUMPAD2, 0x50}, {VK_NUMPAD3, 0x51}, {VK_NUMPAD4, 0x4B},
    {VK_NUMPAD5, 0x4C}, {VK_NUMPAD6, 0x4D}, {VK_NUMPAD7, 0x47}, {VK_NUMPAD8, 0x48}, {VK_NUMPAD9, 0x49},
    {VK_CLEAR, 0x4C}, {VK_DECIMAL, 0x53}, {VK_MULTIPLY, 0x37}, {VK_ADD, 0x4E}, {VK_SUBTRACT, 0x4A},
    {VK_DIVIDE, 0x35}, {VK_NUMLOCK, 0x45},
    // F1 to F24
    {VK_F1, 0x3B}, {VK_F2, 0x3C}, {VK_F3, 0x3D}, {VK_F4, 0x3E}, {VK_F5, 0x3F}, {VK_F6, 0x40},
    {VK_F7, 0x41}, {VK_F8, 0x42}, {VK_F9, 0x43}, {VK_F10, 0x44}, {VK_F11, 0x57}, {VK_F12, 0x58},
    {VK_F13, 0x64}, {VK_F14, 0x65}, {VK_F15, 0x66}, {VK_F16, 0x67}, {VK_F17, 0x68}, {VK_F18, 0x69},
    {VK_F19, 0x6A}, {VK_F20, 0x6B}, {VK_F21, 0x6C}, {VK_F22, 0x6D}, {VK_F23, 0x6E}, {VK_F24, 0x76},
    // Browser, volume, media and launch keys, all E0
    {VK_BROWSER_BACK, 0x6A}, {VK_BROWSER_FORWARD, 0x69}, {VK_BROWSER_REFRESH, 0x67}, {VK_BROWSER_STOP, 0x68},
    {VK_BROWSER_SEARCH, 0x65}, {VK_BROWSER_FAVORITES, 0x66}, {VK_BROWSER_HOME, 0x32},
    {VK_VOLUME_MUTE, 0x20}, {VK_VOLUME_DOWN, 0x2E}, {VK_VOLUME_UP, 0x30},
    {VK_MEDIA_NEXT_TRACK, 0x19}, {VK_MEDIA_PREV_TRACK, 0x10}, {VK_MEDIA_STOP, 0x24}, {VK_MEDIA_PLAY_PAUSE, 0x22},
    {VK_LAUNCH_MAIL, 0x6C}, {VK_LAUNCH_MEDIA_SELECT, 0x6D}, {VK_LAUNCH_APP1, 0x6B}, {VK_LAUNCH_APP2, 0x21},
};

// What the layout gives, where it gives something; else the key's place, if it has one.
WORD ScanCodeOf(WORD vk) {
  WORD scan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  if (scan) return scan;
  for (const FixedPlace& place : kFixedPlaces)
    if (place.vk == vk) return place.scan;
  return 0;
}

void KeyRecord(INPUT& record, DWORD flags, WORD vk) {
  std::memset(&record, 0, sizeof record);
  record.type = INPUT_KEYBOARD;
  record.ki.wVk = vk;
  // Games and remote-desktop clients read the scan code, not the virtual key.
  record.ki.wScan = ScanCodeOf(vk);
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

HCInputSender::Step NewStep(int kind, int count, int32_t x, int32_t y) {
  HCInputSender::Step step;
  std::memset(&step, 0, sizeof step);
  step.kind = kind;
  step.count = count;
  step.x = x;
  step.y = y;
  return step;
}

HCInputSender::Step InputStep(int count) { return NewStep(HCInputSender::STEP_INPUT, count, 0, 0); }

int32_t Middle(LONG low, LONG high) { return static_cast<int32_t>(low + (static_cast<int64_t>(high) - low) / 2); }

}  // namespace

HCInputSender::HCInputSender() : depth(0), sending(0), pendingCount(0) {}

UINT HCInputSender::SendMouse(DWORD flags, LONG dx, LONG dy, DWORD data) {
  Step step = InputStep(1);
  MouseRecord(step.records[0], flags, dx, dy, static_cast<DWORD>(static_cast<int32_t>(static_cast<int16_t>(data))));
  return Put(step);
}

UINT HCInputSender::SendMousePair(DWORD first, DWORD second) {
  Step step = InputStep(2);
  MouseRecord(step.records[0], first, 0, 0, 0);
  MouseRecord(step.records[1], second, 0, 0, 0);
  return Put(step);
}

UINT HCInputSender::SendWheels(LONG vertical, LONG horizontal) {
  Step step = InputStep(0);
  if (vertical) MouseRecord(step.records[step.count++], MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(vertical));
  if (horizontal) MouseRecord(step.records[step.count++], MOUSEEVENTF_HWHEEL, 0, 0, static_cast<DWORD>(horizontal));
  return step.count ? Put(step) : 0;
}

UINT HCInputSender::SendKey(DWORD flags, WORD vk) {
  Step step = InputStep(1);
  KeyRecord(step.records[0], flags, vk);
  return Put(step);
}

UINT HCInputSender::SendKeyRepeat(WORD vk) {
  Step step = InputStep(2);
  KeyRecord(step.records[0], KEYEVENTF_KEYUP, vk);
  KeyRecord(step.records[1], 0, vk);
  return Put(step);
}

int HCInputSender::JumpTo(int32_t x, int32_t y) { return static_cast<int>(Put(NewStep(STEP_JUMP, 0, x, y))); }
int HCInputSender::JumpToScreenCentre() { return static_cast<int>(Put(NewStep(STEP_SCREEN_CENTRE, 0, 0, 0))); }
int HCInputSender::JumpToWindowCentre() { return static_cast<int>(Put(NewStep(STEP_WINDOW_CENTRE, 0, 0, 0))); }

// Noted under a guard (the result then says it was noted, as a sent step's would),
// performed at once without one.
UINT HCInputSender::Put(const Step& step) {
  if (!depth) return (this->*kStepRows[step.kind])(step);
  if (pendingCount == kMaxSteps) return 0;  // unreachable while passes check Room()
  pending[pendingCount++] = step;
  return step.kind == STEP_INPUT ? static_cast<UINT>(step.count) : 1;
}

void HCInputSender::SendPending(HCLock& lock) {
  Step taken[kMaxSteps];
  lock.Enter();
  if (!sending) {
    while (pendingCount) {
      int count = pendingCount;
      std::memcpy(taken, pending, count * sizeof(Step));
      pendingCount = 0;
      sending = 1;
      lock.Leave();
      for (int i = 0; i < count; ++i) (this->*kStepRows[taken[i].kind])(taken[i]);
      lock.Enter();
      sending = 0;
    }
  }
  lock.Leave();
}

UINT HCInputSender::PerformInput(const Step& step) {
  INPUT records[2];
  std::memcpy(records, step.records, sizeof records);
  return SendInput(static_cast<UINT>(step.count), records, sizeof(INPUT));
}

UINT HCInputSender::PerformJump(const Step& step) { return SetCursorPos(step.x, step.y); }

UINT HCInputSender::PerformScreenCentre(const Step& step) {
  return SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
}

UINT HCInputSender::PerformWindowCentre(const Step& step) {
  POINT cursor;
  if (!GetCursorPos(&cursor)) return 0;
  HWND window = WindowFromPoint(cursor);
  if (!window) return 0;
  RECT rect;
  if (!GetWindowRect(window, &rect)) return 0;
  return SetCursorPos(Middle(rect.left, rect.right), Middle(rect.top, rect.bottom));
}

HCOutputGuard::HCOutputGuard(HCLock& held, HCInputSender* output) : lock(held), sender(*output) {
  lock.Enter();
  ++sender.depth;
}

HCOutputGuard::~HCOutputGuard() {
  bool outermost = --sender.depth == 0;
  lock.Leave();
  if (outermost) sender.SendPending(lock);
}
