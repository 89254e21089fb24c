#include "wnd/HCEdit.h"

const MsgEntry HCEdit::messageTable[] = {
    MsgRow(WM_SETFOCUS, &HCEdit::OnMsgSetFocus),
    MsgTableEnd(),
};

// Posted, so the selection comes after whatever moved the focus (a click places the
// caret) has finished.
LRESULT HCEdit::OnMsgSetFocus(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = HCWnd::WindowProc(hwnd, message, wParam, lParam);
  PostMessageW(hwnd, EM_SETSEL, 0, -1);
  return result;
}
