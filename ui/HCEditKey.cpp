#include "ui/HCEditKey.h"

#include "ui/EntrySummary.h"

const MsgEntry HCEditKey::messageTable[] = {
    MsgRow(WM_GETDLGCODE, &HCEditKey::OnGetDlgCode),
    MsgRow(WM_KEYDOWN, &HCEditKey::OnSwallow),
    MsgRow(WM_KEYUP, &HCEditKey::OnKeyUp),
    MsgRow(WM_CHAR, &HCEditKey::OnSwallow),
    MsgRow(WM_SYSKEYDOWN, &HCEditKey::OnSwallow),
    MsgRow(WM_SYSKEYUP, &HCEditKey::OnKeyUp),
    MsgTableEnd(),
};

void HCEditKey::SetKeyCode(UINT code) {
  WCHAR name[kKeyNameLength];
  FormatKeyName(code, name);
  keyCode = static_cast<BYTE>(code & 0xFF);
  SetWindowTextW(hwnd, name);
}

LRESULT HCEditKey::OnGetDlgCode(UINT, WPARAM, LPARAM) { return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS; }

// The edit control never sees the key going down or the character it makes.
LRESULT HCEditKey::OnSwallow(UINT, WPARAM, LPARAM) { return handledResult; }

// The key is taken as it comes up: of Shift held around A, Shift is the last one up.
LRESULT HCEditKey::OnKeyUp(UINT, WPARAM wParam, LPARAM) {
  SetKeyCode(static_cast<UINT>(wParam));
  return 0;
}
