// The output actions: what each event of an entry sends, by action type.
#include "input/HCJoystick.h"

const HCJoystick::ActionHandler HCJoystick::kActionRows[ACT_COUNT] = {
    &HCJoystick::ActNone,       // ACT_NONE
    &HCJoystick::ActKey,        // ACT_KEY
    &HCJoystick::ActMouse,      // ACT_MOUSE_LEFT
    &HCJoystick::ActMouse,      // ACT_MOUSE_RIGHT
    &HCJoystick::ActMouse,      // ACT_MOUSE_MIDDLE
    &HCJoystick::ActMouse,      // ACT_WHEEL_UP
    &HCJoystick::ActMouse,      // ACT_WHEEL_DOWN
    &HCJoystick::ActMove,       // ACT_CURSOR_LEFT
    &HCJoystick::ActMove,       // ACT_CURSOR_RIGHT
    &HCJoystick::ActMove,       // ACT_CURSOR_UP
    &HCJoystick::ActMove,       // ACT_CURSOR_DOWN
    &HCJoystick::ActSpeedUp,    // ACT_SPEED_UP
    &HCJoystick::ActSpeedDown,  // ACT_SPEED_DOWN
    &HCJoystick::ActCursorPos,  // ACT_CURSOR_POS
    &HCJoystick::ActCentre,     // ACT_SCREEN_CENTRE
    &HCJoystick::ActCentre,     // ACT_WINDOW_CENTRE
};

const int32_t HCJoystick::kMouseRows[5][3] = {
    {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0},      // ACT_MOUSE_LEFT
    {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 0},    // ACT_MOUSE_RIGHT
    {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, 0},  // ACT_MOUSE_MIDDLE
    {MOUSEEVENTF_WHEEL, 0, WHEEL_DELTA},                // ACT_WHEEL_UP
    {MOUSEEVENTF_WHEEL, 0, -WHEEL_DELTA},               // ACT_WHEEL_DOWN
};

const int32_t HCJoystick::kMoveVectors[4][2] = {
    {-1, 0},  // ACT_CURSOR_LEFT
    {1, 0},   // ACT_CURSOR_RIGHT
    {0, -1},  // ACT_CURSOR_UP: screen y grows downward
    {0, 1},   // ACT_CURSOR_DOWN
};

namespace {

// Entries from a file may hold any value: steps and offsets wrap like the machine's
// registers instead of overflowing.
int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t WrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

}  // namespace

int HCJoystick::ActNone(MappingEntry* entry, int event) { return 0; }

int HCJoystick::ActKey(MappingEntry* entry, int event) {
  WORD vk = static_cast<WORD>(entry->keyCode & kKeyCodeMask);
  if (event == EV_REPEAT) return sender.SendKeyRepeat(vk);
  return sender.SendKey(event == EV_RELEASE ? KEYEVENTF_KEYUP : 0, vk);
}

int HCJoystick::ActMouse(MappingEntry* entry, int event) {
  const int32_t* row = mouseRows[entry->type - ACT_MOUSE_LEFT];
  DWORD down = static_cast<DWORD>(row[0]), up = static_cast<DWORD>(row[1]), data = static_cast<DWORD>(row[2]);
  if (event == EV_RELEASE) return sender.SendMouse(up, 0, 0, data);
  if (event == EV_REPEAT && down != MOUSEEVENTF_WHEEL) return sender.SendMousePair(up, down);
  return sender.SendMouse(down, 0, 0, data);  // a press, or one more wheel notch
}

int HCJoystick::ActMove(MappingEntry* entry, int event) {
  if (event == EV_RELEASE) return 0;
  int32_t amount = entry->moveAmount < kMoveAmountMin   ? kMoveAmountMin
                   : entry->moveAmount > kMoveAmountMax ? kMoveAmountMax
                                                        : entry->moveAmount;
  int32_t step = WrapAdd(amount, speedOffset);  // not clamped: may be 0 or turn the move round
  const int32_t* vector = moveVectors[entry->type - ACT_CURSOR_LEFT];
  return sender.SendMouse(MOUSEEVENTF_MOVE, WrapMul(step, vector[0]), WrapMul(step, vector[1]), 0);
}

int HCJoystick::ActSpeedUp(MappingEntry* entry, int event) {
  if (event == EV_PRESS) speedOffset = entry->moveAmount;
  if (event == EV_RELEASE) speedOffset = 0;
  return 1;
}

int HCJoystick::ActSpeedDown(MappingEntry* entry, int event) {
  if (event == EV_PRESS) speedOffset = WrapMul(entry->moveAmount, -1);
  if (event == EV_RELEASE) speedOffset = 0;
  return 1;
}

int HCJoystick::ActCursorPos(MappingEntry* entry, int event) {
  return event == EV_PRESS ? sender.JumpTo(entry->posX, entry->posY) : 0;
}

int HCJoystick::ActCentre(MappingEntry* entry, int event) {
  if (event != EV_PRESS) return 0;
  return entry->type == ACT_WINDOW_CENTRE ? CentreOnWindow() : CentreOnScreen();
}

// Both measure as the jump goes out, after the pass's earlier steps.
int HCJoystick::CentreOnScreen() { return sender.JumpToScreenCentre(); }
int HCJoystick::CentreOnWindow() { return sender.JumpToWindowCentre(); }
