// The configuration dialog (template 300): the whole mapping table, the controller
// choice and the polling time. An input's editor opens from its row label, or from
// the controller: while the dialog is open the joystick dispatches to it, and each
// input released asks for its editor.
#pragma once
#include <windows.h>

#include "base/HCOpenWindows.h"
#include "input/HCJoystick.h"
#include "mapping/HCZorvelInfo.h"
#include "ui/HCStaticName.h"
#include "wnd/HCButton.h"
#include "wnd/HCComboBox.h"
#include "wnd/HCDialog.h"
#include "wnd/HCEdit.h"
#include "wnd/HCEditNumber.h"

class HCDlgConfig : public HCWndChain<HCDlgConfig, HCDialog>, public HIEditSink {
 public:
  static const MsgEntry messageTable[];

  // `unitWindows`, when given, says whether the unit was released while the dialog was
  // open: from then on the dialog stores nothing and opens no editor.
  HCDlgConfig(HCZorvelInfo* info, HCJoystick* joystick, const HCOpenWindows* unitWindows = nullptr)
      : info(info), joystick(joystick), editing(0), unitWindows(unitWindows) {}
  // An object that goes while its dialog still runs gets no WM_DESTROY: the joystick
  // must not go on asking it for editors.
  ~HCDlgConfig() override;

  // Hands dispatch back to the joystick whenever the dialog ends.
  void OnDestroy() override;
  int TemplateId() override;
  void OnInitDialog() override;
  // Stores the controller choice, the polling time and the stick settings kept from the
  // stick dialog; entries were stored as edited.
  int OnOK() override;

  void FillDeviceList();
  void ShowActionSummary(const MappingEntry& entry, int row);
  void ShowModeSummary(const MappingEntry& entry, int row);
  // Runs the editor for entry `index`; 1 when the entry was changed.
  int EditEntry(int index);
  // Asks this dialog, from any thread, to open the editor for input `index`: posted to
  // its window, so the polling thread never waits for the dialog.
  BOOL RequestEdit(int index) override;

  HCZorvelInfo* info;
  HCJoystick* joystick;
  int editing;  // 1 while an editor runs: requests meanwhile are dropped
  HCComboBox deviceList;
  HCEditNumber pollField;
  // Template 300 has rows 0 to 15; rows 16 to 19 stay unbound.
  HCStaticName labels[kInputCount];
  HCEdit actions[kInputCount];
  HCEdit modes[kInputCount];
  HCButton rapids[kInputCount];
  const HCOpenWindows* unitWindows;
  StickSettings keptSticks[kStickCount];  // as the dialog opened, or as the stick dialog's OK left them
  bool sticksKept = false;                // the stick dialog ended with OK

 private:
  bool UnitReleased() const { return unitWindows && unitWindows->Closed(); }
  void ShowRow(const MappingEntry& entry, int row);
  LRESULT OnEditEntry(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnSticks(UINT id, UINT code, HWND control);
};
