// A dialog template of the library's resources run as a modal dialog whose messages
// go through the message tables. Subclasses name the template and fill in the hooks.
#pragma once
#include "wnd/HCWnd.h"

class HCDialog : public HCWndChain<HCDialog, HCWnd> {
 public:
  static const MsgEntry messageTable[];

  // Messages the framework's rows handle are reported as processed (TRUE).
  HCDialog() : HCWndChain(1) {}

  // Resource id of the dialog template; -1 = none.
  virtual int TemplateId() { return -1; }
  virtual void OnInitDialog() {}
  // Non-zero lets OK or Cancel go on.
  virtual int CanClose() { return 1; }
  // Non-zero ends the dialog with IDOK.
  virtual int OnOK() { return 1; }
  // Non-zero ends the dialog with IDCANCEL.
  virtual int OnCancel() { return 1; }

  // Moves the focus to `control` as Tab does, the default button following it.
  void GotoDlgCtrl(HWND control) { SendMessageW(hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE); }

  // Runs the dialog and gives its end result; 2 (IDCANCEL) without opening anything
  // for a bound object, a null instance or no template.
  INT_PTR DoModal(HINSTANCE instance, HWND owner);

  // Binds the object on WM_INITDIALOG, then hands over to SharedDlgProc.
  static INT_PTR CALLBACK InitDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  static INT_PTR CALLBACK SharedDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT OnMsgInitDialog(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnCmdOK(UINT id, UINT code, HWND control);
  LRESULT OnCmdCancel(UINT id, UINT code, HWND control);
};
