#include "ui/HCDlgData.h"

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

// A list's item from its text table; a value outside the table selects nothing.
void FillList(HCComboBox& list, const WCHAR* const* texts, int count, int32_t selected) {
  list.ResetContent();
  for (int i = 0; i < count; ++i) list.AddString(texts[i]);
  list.SetCurSel(selected);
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
  keyField.SetKeyCode(static_cast<UINT>(entry->keyCode) & 0xFF);
  moveField.SetValue(entry->moveAmount, 1, 999, 3);
  xField.SetValue(entry->posX, 0, screenWidth, 4);
  yField.SetValue(entry->posY, 0, screenHeight, 4);
  pressField.SetValue(entry->pressTime, 0, 10000, 5);
  releaseField.SetValue(entry->releaseTime, 0, 10000, 5);
  rapidBox.SetCheck(entry->rapidFire != 0);
  intervalField.SetValue(entry->rapidInterval, 0, 999, 3);
  UpdateEnabled();
  ForceFocus(typeList.hwnd);
}

void HCDlgData::UpdateEnabled() {
  int type = typeList.GetCurSel();
  HCWnd* const fields[] = {&keyField,   &moveField,    &xField,   &yField,       &modeList,
                           &pressField, &releaseField, &rapidBox, &intervalField};
  for (HCWnd* field : fields) field->Enable(false);
  if (type == ACT_NONE) return;
  if (type == ACT_KEY) keyField.Enable(true);
  if (type >= ACT_CURSOR_LEFT && type <= ACT_SPEED_DOWN) moveField.Enable(true);
  if (type == ACT_CURSOR_POS) {
    xField.Enable(true);
    yField.Enable(true);
  }
  modeList.Enable(true);
  int mode = modeList.GetCurSel();
  if (mode != MODE_NONE && mode != CB_ERR) pressField.Enable(true);
  if (mode == MODE_AUTOREPEAT) releaseField.Enable(true);
  rapidBox.Enable(true);
  if (rapidBox.IsChecked()) intervalField.Enable(true);
}

LRESULT HCDlgData::OnChanged(UINT, UINT, HWND) {
  UpdateEnabled();
  return handledResult;
}

// Every field is read, enabled or not: a disabled field stores what it shows.
LRESULT HCDlgData::OnAccept(UINT, UINT, HWND) {
  int type = typeList.GetCurSel();
  entry->type = type == CB_ERR ? 0 : type;
  entry->keyCode = static_cast<int32_t>((static_cast<uint32_t>(entry->keyCode) & 0xFFFFFF00u) | keyField.keyCode);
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
