#include "ui/HCEditKey.h"

#include "ui/EntrySummary.h"

const MsgEntry HCEditKey::messageTable[] = {
    MsgRow(WM_GETDLGCODE, &HCEditKey::OnGetDlgCode),
    MsgRow(WM_KEYDOWN, &HCEditKey::OnKeyDown),
    MsgRow(WM_KEYUP, &HCEditKey::OnKeyUp),
    MsgRow(WM_CHAR, &HCEditKey::OnSwallow),
    MsgRow(WM_SYSKEYDOWN, &HCEditKey::OnKeyDown),
    MsgRow(WM_SYSKEYUP, &HCEditKey::OnKeyUp),
    MsgRow(WM_KILLFOCUS, &HCEditKey::OnKillFocus),
    MsgTableEnd(),
};

void HCEditKey::SetKeyCode(UINT code) {
  WCHAR name[kKeyNameLength];
  FormatKeyName(code, name);
  keyCode = static_cast<BYTE>(code & kKeyCodeMask);
  SetWindowTextW(hwnd, name);
}

LRESULT HCEditKey::OnGetDlgCode(UINT, WPARAM, LPARAM) { return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS; }

// The edit control never sees the key going down or the character it makes.
LRESULT HCEditKey::OnSwallow(UINT, WPARAM, LPARAM) { return handledResult; }

namespace {
const LPARAM kWasDown = 1 << 30;  // a key message's "previous key state": a repeat
}

// Swallowed, as the other key-down messages are, and noted. A repeat of a key held
// since before the field had the focus is not noted: that key went down elsewhere.
LRESULT HCEditKey::OnKeyDown(UINT, WPARAM wParam, LPARAM lParam) {
  UINT key = static_cast<UINT>(wParam) & kKeyCodeMask;
  if (!(lParam & kWasDown)) downHere[key / 32] |= 1u << (key % 32);
  return handledResult;
}

// The key is taken as it comes up: of Shift held around A, Shift is the last one up.
// Print Screen is the one key whose press never reaches a window.
LRESULT HCEditKey::OnKeyUp(UINT, WPARAM wParam, LPARAM) {
  UINT key = static_cast<UINT>(wParam) & kKeyCodeMask;
  uint32_t bit = 1u << (key % 32);
  bool pressedHere = (downHere[key / 32] & bit) != 0;
  downHere[key / 32] &= ~bit;
  if (pressedHere || key == VK_SNAPSHOT) SetKeyCode(static_cast<UINT>(wParam));
  return 0;
}

// What went down here and comes up after the focus has gone is not this field's.
LRESULT HCEditKey::OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam) {
  for (uint32_t& keys : downHere) keys = 0;
  return HCEdit::WindowProc(hwnd, message, wParam, lParam);
}
