// The input editor (template 301): one mapping entry, edited in a copy that the caller
// owns and takes back only when the editor ends with IDOK.
#pragma once
#include <windows.h>

#include "mapping/MappingTable.h"
#include "ui/HCEditKey.h"
#include "wnd/HCButton.h"
#include "wnd/HCComboBox.h"
#include "wnd/HCDialog.h"
#include "wnd/HCEditNumber.h"

class HCDlgData : public HCWndChain<HCDlgData, HCDialog> {
 public:
  static const MsgEntry messageTable[];

  // Binds nothing yet; the controls are bound when the dialog initialises.
  HCDlgData(MappingEntry* entry, int input) : entry(entry), input(input) {}

  int TemplateId() override;
  void OnInitDialog() override;
  // Enter and Escape (IDOK, IDCANCEL) leave the editor open: it closes through its
  // own buttons only.
  int OnOK() override { return 0; }
  int OnCancel() override { return 0; }

  // Enables the fields the chosen action type, mode and rapid fire use.
  void UpdateEnabled();

  HCComboBox typeList;
  HCEditKey keyField;
  HCEditNumber moveField;
  HCEditNumber xField;
  HCEditNumber yField;
  HCComboBox modeList;
  HCEditNumber pressField;
  HCEditNumber releaseField;
  HCButton rapidBox;
  HCEditNumber intervalField;
  MappingEntry* entry;
  int input;

 private:
  LRESULT OnChanged(UINT id, UINT code, HWND control);
  LRESULT OnAccept(UINT id, UINT code, HWND control);
  LRESULT OnCancelButton(UINT id, UINT code, HWND control);
};
