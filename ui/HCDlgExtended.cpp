#include "ui/HCDlgExtended.h"

#include "res/ResourceIds.h"
#include "ui/EditRequest.h"
#include "ui/EntrySummary.h"

const MsgEntry HCDlgExtended::messageTable[] = {
    MsgRow(HCM_EDITENTRY, &HCDlgExtended::OnEditEntry),
    MsgTableEnd(),
};

int HCDlgExtended::TemplateId() { return IDD_EXTENDED; }

void HCDlgExtended::OnInitDialog() {
  for (int i = 0; i < kExtendedCount; ++i) entries[i] = config->kept[i];
  edits = 0;
  for (int row = 0; row < kExtendedCount; ++row) {
    // A label's click asks for its input's editor: the row carries the input's index.
    labels[row].AttachRow(hwnd, IDC_ROW_LABEL + row, kFileInputCount + row);
    actions[row].Attach(GetDlgItem(hwnd, IDC_ROW_ACTION + row));
    modes[row].Attach(GetDlgItem(hwnd, IDC_ROW_MODE + row));
    rapids[row].Attach(GetDlgItem(hwnd, IDC_ROW_RAPID + row));
    if (!(available >> (kFileInputCount + row) & 1)) {
      Grey(labels[row].colors);
      Grey(actions[row].colors);
      Grey(modes[row].colors);
    }
    ShowRow(row);
  }
}

// Grey text on the face colour: the label stays enabled so that it still takes clicks.
void HCDlgExtended::Grey(CtlColors& colors) {
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  colors.brush.Attach(CreateSolidBrush(face));
  colors.bkColor = static_cast<LONG>(face);
  colors.textColor = static_cast<LONG>(GetSysColor(COLOR_GRAYTEXT));
}

int HCDlgExtended::OnOK() { return !config->UnitReleased(); }

void HCDlgExtended::NoteEdit(int row) {
  edits |= 1u << row;
  ShowRow(row);
}

void HCDlgExtended::ShowRow(int row) {
  WCHAR text[kSummaryLength];
  FormatActionSummary(entries[row], text);
  SetWindowTextW(actions[row].hwnd, text);
  FormatModeSummary(entries[row], text);
  SetWindowTextW(modes[row].hwnd, text);
  rapids[row].SetCheck(entries[row].rapidFire != 0);
}

// The configuration dialog runs every editor, so that one runs at a time.
LRESULT HCDlgExtended::OnEditEntry(UINT, WPARAM wParam, LPARAM) {
  config->HandleEditRequest(static_cast<int>(wParam));
  return 0;
}
