#include "ui/HCDlgData.h"

#include "base/Decimal.h"
#include "base/Foreground.h"
#include "res/ResourceIds.h"
#include "ui/ActionNames.h"
#include "ui/EntrySummary.h"

const MsgEntry HCDlgData::messageTable[] = {
    CommandRow(IDC_ENTRY_TYPE, CBN_SELCHANGE, &HCDlgData::OnChanged),
    CommandRow(IDC_ENTRY_MODE, CBN_SELCHANGE, &HCDlgData::OnChanged),
    CommandRow(IDC_ENTRY_RAPID, BN_CLICKED, &HCDlgData::OnChanged),
    CommandRow(IDC_ENTRY_OK, BN_CLICKED, &HCDlgData::OnAccept),
    CommandRow(IDC_ENTRY_CANCEL, BN_CLICKED, &HCDlgData::OnCancelButton),
    MsgTableEnd(),
};

namespace {

const int kPositionDigits = 4;  // screens up to 9999 pixels across

// Digits only, within [min, max], and no more characters than max takes.
void ShowWithin(HCEditNumber& field, int32_t value, int32_t min, int32_t max) {
  field.SetValue(value, min, max, DecimalDigits(static_cast<uint32_t>(max)));
}

// A list's item from its text table; a value outside the table selects nothing.
void FillList(HCComboBox& list, const WCHAR* const* texts, int count, int32_t selected) {
  list.ResetContent();
  for (int i = 0; i < count; ++i) list.AddString(texts[i]);
  list.SetCurSel(selected);
}

// Whether `control` stays enabled: one of `fields` as `enable` says, any other control.
bool Stays(HWND control, HCWnd* const* fields, const bool* enable, int count) {
  for (int i = 0; i < count; ++i)
    if (fields[i]->hwnd == control) return enable[i];
  return true;
}

// The focus goes on from `from`, which is about to be disabled, to the next control
// that takes it and stays enabled; to `fallback` (never disabled) when there is none.
void MoveFocusOn(HCDialog& dialog, HWND from, HWND fallback, HCWnd* const* fields, const bool* enable, int count) {
  HWND next = from;
  for (int step = 0; step < 32; ++step) {
    next = GetNextDlgTabItem(dialog.hwnd, next, FALSE);
    if (!next || next == from) break;
    if (Stays(next, fields, enable, count)) {
      fallback = next;
      break;
    }
  }
  dialog.GotoDlgCtrl(fallback);
}

}  // namespace

int HCDlgData::TemplateId() { return IDD_ENTRY; }

void HCDlgData::OnInitDialog() {
  WCHAR title[kTitleLength];
  FormatEditorTitle(input, title);
  SetWindowTextW(hwnd, title);
  int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int screenHeight = GetSystemMetrics(SM_CYSCREEN);

  HCWnd* const controls[] = {&typeList, &keyField,     &moveField,  &xField,    &yField,
                             &modeList, &pressField,   &releaseField, &rapidBox, &intervalField};
  for (int i = 0; i < 10; ++i) controls[i]->Attach(GetDlgItem(hwnd, IDC_ENTRY_TYPE + i));

  FillList(typeList, kActionTypeTexts, ACT_COUNT, entry->type);
  FillList(modeList, kTimingModeTexts, MODE_COUNT, entry->mode);
  keyField.SetKeyCode(static_cast<UINT>(entry->keyCode) & kKeyCodeMask);
  ShowWithin(moveField, entry->moveAmount, kMoveAmountMin, kMoveAmountMax);
  xField.SetValue(entry->posX, 0, screenWidth, kPositionDigits);
  yField.SetValue(entry->posY, 0, screenHeight, kPositionDigits);
  ShowWithin(pressField, entry->pressTime, 0, kHoldTimeMax);
  ShowWithin(releaseField, entry->releaseTime, 0, kHoldTimeMax);
  rapidBox.SetCheck(entry->rapidFire != 0);
  ShowWithin(intervalField, entry->rapidInterval, 0, kRapidIntervalMax);
  UpdateEnabled();
  ForceFocus(typeList.hwnd);
}

void HCDlgData::UpdateEnabled() {
  int type = typeList.GetCurSel();
  int mode = modeList.GetCurSel();
  bool used = type != ACT_NONE;
  HCWnd* const fields[] = {&keyField,   &moveField,    &xField,   &yField,       &modeList,
                           &pressField, &releaseField, &rapidBox, &intervalField};
  const bool enable[] = {
      used && type == ACT_KEY,
      used && type >= ACT_CURSOR_LEFT && type <= ACT_SPEED_DOWN,
      used && type == ACT_CURSOR_POS,
      used && type == ACT_CURSOR_POS,
      used,
      used && mode != MODE_NONE && mode != CB_ERR,
      used && mode == MODE_AUTOREPEAT,
      used,
      used && rapidBox.IsChecked(),
  };
  const int count = sizeof enable / sizeof enable[0];
  // Only a field whose state changes is touched: disabling the focused list or box
  // would take the focus away from the keyboard, and close an open drop-down list.
  HWND focus = GetFocus();
  for (int i = 0; i < count; ++i)
    if (enable[i] && !IsWindowEnabled(fields[i]->hwnd)) fields[i]->Enable(true);
  for (int i = 0; i < count; ++i) {
    if (enable[i] || !IsWindowEnabled(fields[i]->hwnd)) continue;
    if (fields[i]->hwnd == focus) MoveFocusOn(*this, focus, typeList.hwnd, fields, enable, count);
    fields[i]->Enable(false);
  }
}

LRESULT HCDlgData::OnChanged(UINT, UINT, HWND) {
  UpdateEnabled();
  return handledResult;
}

// Every field is read, enabled or not: a disabled field stores what it shows.
LRESULT HCDlgData::OnAccept(UINT, UINT, HWND) {
  int type = typeList.GetCurSel();
  entry->type = type == CB_ERR ? 0 : type;
  entry->keyCode = static_cast<int32_t>((static_cast<uint32_t>(entry->keyCode) & ~kKeyCodeMask) | keyField.keyCode);
  entry->moveAmount = moveField.GetValue();
  entry->posX = xField.GetValue();
  entry->posY = yField.GetValue();
  int mode = modeList.GetCurSel();
  entry->mode = mode == CB_ERR ? 0 : mode;
  entry->pressTime = pressField.GetValue();
  entry->releaseTime = releaseField.GetValue();
  entry->rapidFire = rapidBox.IsChecked() ? 1 : 0;
  entry->rapidInterval = intervalField.GetValue();
  EndWindow(hwnd, kind, IDOK);
  return handledResult;
}

LRESULT HCDlgData::OnCancelButton(UINT, UINT, HWND) {
  EndWindow(hwnd, kind, IDCANCEL);
  return handledResult;
}
