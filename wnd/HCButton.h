// A button bound to its object; a check box is checked and read through it.
#pragma once
#include "wnd/HCWnd.h"

class HCButton : public HCWnd {
 public:
  HCButton() : HCWnd(0) {}

  void SetCheck(bool checked) { SendMessageW(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0); }
  bool IsChecked() const { return SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED; }
};
