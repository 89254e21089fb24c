// The extended inputs dialog (template 302), opened from the configuration dialog: a
// row per input 20 to 43 with its label and summaries; a click on a label opens that
// entry's editor. It edits a copy of the configuration dialog's kept entries: OK hands
// the edits back to be kept, Cancel drops them. Rows of inputs the connected pad lacks
// are greyed, and stay editable (a profile may be meant for another pad).
#pragma once
#include <windows.h>

#include <cstdint>

#include "ui/HCDlgConfig.h"
#include "ui/HCStaticName.h"
#include "wnd/HCButton.h"
#include "wnd/HCDialog.h"
#include "wnd/HCEdit.h"

class HCDlgExtended : public HCWndChain<HCDlgExtended, HCDialog> {
 public:
  static const MsgEntry messageTable[];

  // `available`: bit i set when the pad has input i.
  HCDlgExtended(HCDlgConfig* config, uint64_t available) : config(config), available(available), edits(0) {}

  int TemplateId() override;
  void OnInitDialog() override;
  int OnOK() override;

  // Row `row` (entry 20 + row) was edited in `entries`: shown, and handed back by OK.
  void NoteEdit(int row);
  void ShowRow(int row);

  HCDlgConfig* config;
  uint64_t available;
  MappingEntry entries[kExtendedCount];
  uint32_t edits;  // bit i: entries[i] edited here
  HCStaticName labels[kExtendedCount];
  HCEdit actions[kExtendedCount];
  HCEdit modes[kExtendedCount];
  HCButton rapids[kExtendedCount];

 private:
  void Grey(CtlColors& colors);
  LRESULT OnEditEntry(UINT message, WPARAM wParam, LPARAM lParam);
};
