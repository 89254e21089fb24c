#include "wnd/HCDialog.h"

const MsgEntry HCDialog::messageTable[] = {
    MsgRow(WM_INITDIALOG, &HCDialog::OnMsgInitDialog),
    CommandRow(IDOK, 0, &HCDialog::OnCmdOK),
    CommandRow(IDCANCEL, 0, &HCDialog::OnCmdCancel),
    MsgTableEnd(),
};

// 0: the dialog manager sets no initial focus; a dialog that wants one sets it here.
LRESULT HCDialog::OnMsgInitDialog(UINT, WPARAM, LPARAM) {
  OnInitDialog();
  return 0;
}

LRESULT HCDialog::OnCmdOK(UINT, UINT, HWND) {
  LRESULT result = handledResult;
  if (CanClose() && OnOK()) EndWindow(hwnd, kind, IDOK);
  return result;
}

LRESULT HCDialog::OnCmdCancel(UINT, UINT, HWND) {
  LRESULT result = handledResult;
  if (CanClose() && OnCancel()) EndWindow(hwnd, kind, IDCANCEL);
  return result;
}

INT_PTR HCDialog::DoModal(HINSTANCE instance, HWND owner) {
  if (hwnd || !instance) return IDCANCEL;
  int id = TemplateId();
  if (id == -1) return IDCANCEL;
  kind = WK_MODAL;
  return DialogBoxParamW(instance, MAKEINTRESOURCEW(id), owner, &HCDialog::InitDlgProc,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK HCDialog::InitDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_INITDIALOG) return 0;
  // A dialog that cannot be bound has nothing to close it: it ends at once with -1.
  HCDialog* object = reinterpret_cast<HCDialog*>(lParam);
  if (!object || !SetPropW(dialog, PropName(), object)) {
    EndDialog(dialog, -1);
    return 0;
  }
  if (!SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&HCDialog::SharedDlgProc))) {
    RemovePropW(dialog, PropName());
    EndDialog(dialog, -1);
    return 0;
  }
  object->hwnd = dialog;
  return SharedDlgProc(dialog, message, wParam, lParam);
}

// No C++ exception may unwind into the dialog manager; a failed handler counts as
// not processed, as does a message for a dialog whose object is gone.
INT_PTR CALLBACK HCDialog::SharedDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  HCWnd* object = static_cast<HCWnd*>(GetPropW(dialog, PropName()));
  if (!object) return 0;
  try {
    return object->WindowProc(dialog, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}
