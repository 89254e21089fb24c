// A row label of the configuration dialog: releasing the left mouse button over it
// asks the dialog for that row's editor.
#pragma once
#include <windows.h>

#include "wnd/HCStatic.h"

class HCStaticName : public HCWndChain<HCStaticName, HCStatic> {
 public:
  static const MsgEntry messageTable[];

  HCStaticName() : row(0) {}

  // Binds the label to the dialog's control `id` for row `row`; 0 when the dialog is
  // null or the control does not exist.
  int AttachRow(HWND dialog, int id, int row);

  int row;

 private:
  LRESULT OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam);
};
