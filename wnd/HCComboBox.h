// A combo box bound to its object, with the few list operations the dialogs use.
#pragma once
#include "wnd/HCWnd.h"

class HCComboBox : public HCWnd {
 public:
  HCComboBox() : HCWnd(0) {}

  void ResetContent() { SendMessageW(hwnd, CB_RESETCONTENT, 0, 0); }
  // The new item's index, or CB_ERR / CB_ERRSPACE.
  int AddString(const WCHAR* text) {
    return static_cast<int>(SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  }
  // -1 selects nothing; CB_ERR for an index beyond the list (or -1).
  int SetCurSel(int index) { return static_cast<int>(SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0)); }
  // The selected index, or CB_ERR when nothing is selected.
  int GetCurSel() const { return static_cast<int>(SendMessageW(hwnd, CB_GETCURSEL, 0, 0)); }
  // The value an item carries beside its text; CB_ERR for an index beyond the list.
  int SetItemData(int index, LPARAM data) {
    return static_cast<int>(SendMessageW(hwnd, CB_SETITEMDATA, static_cast<WPARAM>(index), data));
  }
  LPARAM GetItemData(int index) const { return SendMessageW(hwnd, CB_GETITEMDATA, static_cast<WPARAM>(index), 0); }
};
