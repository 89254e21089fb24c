#include "ui/HCDlgConfig.h"

#include "base/Decimal.h"
#include "res/ResourceIds.h"
#include "ui/DeviceNames.h"
#include "ui/EditRequest.h"
#include "ui/EntrySummary.h"
#include "ui/HCDlgData.h"
#include "ui/HCDlgExtended.h"
#include "ui/HCDlgSticks.h"

const MsgEntry HCDlgConfig::messageTable[] = {
    MsgRow(HCM_EDITENTRY, &HCDlgConfig::OnEditEntry),
    CommandRow(IDC_EXTENDED, BN_CLICKED, &HCDlgConfig::OnExtended),
    CommandRow(IDC_STICKS, BN_CLICKED, &HCDlgConfig::OnSticks),
    MsgTableEnd(),
};

int HCDlgConfig::TemplateId() { return IDD_CONFIG; }

void HCDlgConfig::OnInitDialog() {
  deviceList.Attach(GetDlgItem(hwnd, IDC_DEVICE_LIST));
  pollField.Attach(GetDlgItem(hwnd, IDC_POLL_TIME));
  FillDeviceList();
  // A copy taken between passes: a running pass may be stamping entries.
  MappingTable shown;
  {
    HCLockGuard hold(joystick->EngineLock());
    shown = info->table;
  }
  pollField.SetValue(shown.pollInterval, kPollIntervalMin, kPollIntervalMax, DecimalDigits(kPollIntervalMax));
  for (int i = 0; i < kExtendedCount; ++i) kept[i] = shown.entries[kFileInputCount + i];
  keptEdits = 0;
  for (int p = 0; p < kStickCount; ++p) keptSticks[p] = shown.sticks[p];
  sticksKept = false;
  for (int i = 0; i < kFileInputCount; ++i) {
    labels[i].AttachRow(hwnd, IDC_ROW_LABEL + i, i);
    actions[i].Attach(GetDlgItem(hwnd, IDC_ROW_ACTION + i));
    modes[i].Attach(GetDlgItem(hwnd, IDC_ROW_MODE + i));
    rapids[i].Attach(GetDlgItem(hwnd, IDC_ROW_RAPID + i));
    ShowRow(shown.entries[i], i);
  }
  // The joystick now asks this dialog for editors, and sends nothing; what it held
  // down is released first.
  joystick->SetDispatchConfiguring(this);
}

HCDlgConfig::~HCDlgConfig() {
  if (hwnd) joystick->SetDispatchNormal();
}

void HCDlgConfig::OnDestroy() { joystick->SetDispatchNormal(); }

// Each item carries its joystick id. The stored choice is always listed and selected,
// unplugged or past a gap, so that opening the dialog and confirming it keeps it.
void HCDlgConfig::FillDeviceList() {
  int32_t chosen = info->table.deviceIndex;
  WCHAR name[kDeviceNameLength];
  int selected = CB_ERR;
  UINT listed = ListedDeviceCount();
  for (UINT id = 0; id < listed; ++id) {
    FormatDeviceName(id, name);
    int item = AddDevice(name, static_cast<int32_t>(id));
    if (static_cast<int32_t>(id) == chosen) selected = item;
  }
  if (selected == CB_ERR) {
    if (chosen >= 0 && DeviceAnswers(static_cast<UINT>(chosen)))
      FormatDeviceName(static_cast<UINT>(chosen), name);
    else
      FormatAbsentDeviceName(chosen, name);
    selected = AddDevice(name, chosen);
  }
  deviceList.SetCurSel(selected);
}

int HCDlgConfig::AddDevice(const WCHAR* name, int32_t id) {
  int item = deviceList.AddString(name);
  if (item >= 0) deviceList.SetItemData(item, static_cast<LPARAM>(id));
  return item;
}

void HCDlgConfig::ShowActionSummary(const MappingEntry& entry, int row) {
  WCHAR text[kSummaryLength];
  FormatActionSummary(entry, text);
  SetWindowTextW(actions[row].hwnd, text);
}

void HCDlgConfig::ShowModeSummary(const MappingEntry& entry, int row) {
  WCHAR text[kSummaryLength];
  FormatModeSummary(entry, text);
  SetWindowTextW(modes[row].hwnd, text);
}

void HCDlgConfig::ShowRow(const MappingEntry& entry, int row) {
  ShowActionSummary(entry, row);
  ShowModeSummary(entry, row);
  rapids[row].SetCheck(entry.rapidFire != 0);
}

int HCDlgConfig::EditEntry(int index) {
  if (index < 0 || index >= kInputCount) return 0;
  // Entries 20 to 43 are edited in a copy: the extended dialog's while it runs.
  MappingEntry* copy = nullptr;
  if (index >= kFileInputCount) copy = extended ? &extended->entries[index - kFileInputCount] : &kept[index - kFileInputCount];
  MappingEntry edited;
  if (copy) {
    edited = *copy;
  } else {
    HCLockGuard hold(joystick->EngineLock());
    edited = info->table.entries[index];
  }
  // Owned by the dialog on top, so that its end gives the input back to that one.
  HWND owner = extended ? extended->hwnd : hwnd;
  HCDlgData editor(&edited, index);
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
  if (editor.DoModal(instance, owner) != IDOK || UnitReleased()) return 0;
  if (copy) {
    *copy = edited;
    if (extended)
      extended->NoteEdit(index - kFileInputCount);
    else
      keptEdits |= 1u << (index - kFileInputCount);
    return 1;
  }
  {
    HCLockGuard hold(joystick->EngineLock());
    info->table.entries[index] = edited;
  }
  ShowRow(edited, index);
  return 1;
}

BOOL HCDlgConfig::RequestEdit(int index) { return PostEditRequest(hwnd, index); }

// A request that comes while an editor runs (its modal loop dispatches this dialog's
// posted messages too) is dropped, as is one still queued when the unit was released.
LRESULT HCDlgConfig::OnEditEntry(UINT, WPARAM wParam, LPARAM) {
  HandleEditRequest(static_cast<int>(wParam));
  return 0;
}

void HCDlgConfig::HandleEditRequest(int index) {
  if (editing || UnitReleased()) return;
  editing = 1;
  EditEntry(index);
  editing = 0;
}

// The extended dialog starts from the kept edits; its OK keeps what it edited.
LRESULT HCDlgConfig::OnExtended(UINT, UINT, HWND) {
  if (editing || extended || UnitReleased()) return 0;
  HCDlgExtended dialog(this, joystick->AvailableInputs());
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
  extended = &dialog;
  INT_PTR result = dialog.DoModal(instance, hwnd);
  extended = nullptr;
  if (result != IDOK || UnitReleased()) return 0;
  for (int i = 0; i < kExtendedCount; ++i)
    if (dialog.edits >> i & 1) kept[i] = dialog.entries[i];
  keptEdits |= dialog.edits;
  return 0;
}

// The stick settings dialog edits a copy of the kept settings; its OK keeps the copy.
// Controller requests meanwhile are dropped, as while an editor runs.
LRESULT HCDlgConfig::OnSticks(UINT, UINT, HWND) {
  if (editing || UnitReleased()) return 0;
  StickSettings edited[kStickCount];
  for (int p = 0; p < kStickCount; ++p) edited[p] = keptSticks[p];
  HCDlgSticks dialog(edited, joystick);
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
  editing = 1;
  INT_PTR result = dialog.DoModal(instance, hwnd);
  editing = 0;
  if (result != IDOK || UnitReleased()) return 0;
  for (int p = 0; p < kStickCount; ++p) keptSticks[p] = edited[p];
  sticksKept = true;
  return 0;
}

int HCDlgConfig::OnOK() {
  if (UnitReleased()) return 0;  // ended already, as cancelled
  int device = deviceList.GetCurSel();
  uint32_t poll = static_cast<uint32_t>(pollField.GetValue());
  // Nothing selected (the list could not be filled): the stored choice stays.
  int32_t deviceIndex = device == CB_ERR ? info->table.deviceIndex
                                         : static_cast<int32_t>(deviceList.GetItemData(device));
  // An empty field reads 0; the field's range already holds every number typed.
  if (poll < kPollIntervalMin) poll = kPollIntervalMin;
  if (poll > kPollIntervalMax) poll = kPollIntervalMax;
  {
    HCLockGuard hold(joystick->EngineLock());
    info->table.deviceIndex = deviceIndex;
    info->table.pollInterval = static_cast<int32_t>(poll);
    for (int i = 0; i < kExtendedCount; ++i)
      if (keptEdits >> i & 1) info->table.entries[kFileInputCount + i] = kept[i];
    if (sticksKept)
      for (int p = 0; p < kStickCount; ++p) info->table.sticks[p] = keptSticks[p];
  }
  // Another controller chosen: the unit moves to it now, not at the next start.
  joystick->ChooseController(deviceIndex);
  return 1;
}
