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

HCOutputGuard::HCOutputGuard(HCLock& held, HCInputSender& output) : lock(held), sender(output) {
  lock.Enter();
  ++sender.depth;
}

HCOutputGuard::~HCOutputGuard() {
  bool outermost = --sender.depth == 0;
  lock.Leave();
  if (outermost) sender.SendPending(lock);
}
