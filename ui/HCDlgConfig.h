// The configuration dialog (template 300): the whole mapping table, the controller
// choice and the polling time. An input's editor opens from its row label, or from
// the controller: while the dialog is open the joystick dispatches to it, and each
// input released asks for its editor. Entries 20 to 43 are edited through the
// extended inputs dialog (302) it opens; their edits are kept aside and stored by OK.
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

class HCDlgExtended;

const int kExtendedCount = kInputCount - kFileInputCount;  // entries 20 to 43

class HCDlgConfig : public HCWndChain<HCDlgConfig, HCDialog>, public HIEditSink {
 public:
  static const MsgEntry messageTable[];

  // `unitWindows`, when given, says whether the unit was released while the dialog was
  // open: from then on the dialog stores nothing and opens no editor.
  HCDlgConfig(HCZorvelInfo* info, HCJoystick* joystick, const HCOpenWindows* unitWindows = nullptr)
      : info(info), joystick(joystick), editing(0), unitWindows(unitWindows), extended(nullptr), keptEdits(0) {}
  // An object that goes while its dialog still runs gets no WM_DESTROY: the joystick
  // must not go on asking it for editors.
  ~HCDlgConfig() override;

  // Hands dispatch back to the joystick whenever the dialog ends.
  void OnDestroy() override;
  int TemplateId() override;
  void OnInitDialog() override;
  // Stores the controller choice, the polling time, the kept edits of entries 20 to 43
  // and the stick settings kept from the stick dialog; entries 0 to 19 were stored as edited.
  int OnOK() override;

  void FillDeviceList();
  // Adds a device list item for joystick `id`; its index, or CB_ERR.
  int AddDevice(const WCHAR* name, int32_t id);
  void ShowActionSummary(const MappingEntry& entry, int row);
  void ShowModeSummary(const MappingEntry& entry, int row);
  // Runs the editor for entry `index` over the topmost of this dialog and the extended
  // one; 1 when the entry was changed. Entries 0 to 19 change in the live table, the
  // others in the extended dialog's copy while it is open, else in the kept edits.
  int EditEntry(int index);
  // A row's or the controller's request: dropped while an editor runs or once released.
  void HandleEditRequest(int index);
  bool UnitReleased() const { return unitWindows && unitWindows->Closed(); }
  // Asks this dialog, from any thread, to open the editor for input `index`: posted to
  // its window, so the polling thread never waits for the dialog.
  BOOL RequestEdit(int index) override;

  HCZorvelInfo* info;
  HCJoystick* joystick;
  int editing;  // 1 while an editor runs: requests meanwhile are dropped
  HCComboBox deviceList;
  HCEditNumber pollField;
  // Template 300 has rows 0 to 15; rows 16 to 19 stay unbound.
  HCStaticName labels[kFileInputCount];
  HCEdit actions[kFileInputCount];
  HCEdit modes[kFileInputCount];
  HCButton rapids[kFileInputCount];
  const HCOpenWindows* unitWindows;
  HCDlgExtended* extended;  // the extended inputs dialog while it runs
  // Entries 20 to 43 as the dialog opened, with the edits kept since (bit i: entry 20 + i).
  MappingEntry kept[kExtendedCount];
  uint32_t keptEdits;
  StickSettings keptSticks[kStickCount];  // as the dialog opened, or as the stick dialog's OK left them
  bool sticksKept = false;                // the stick dialog ended with OK

 private:
  void ShowRow(const MappingEntry& entry, int row);
  LRESULT OnEditEntry(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnExtended(UINT id, UINT code, HWND control);
  LRESULT OnSticks(UINT id, UINT code, HWND control);
};
