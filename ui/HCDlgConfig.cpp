#include "ui/HCDlgConfig.h"

#include "res/ResourceIds.h"
#include "ui/DeviceNames.h"
#include "ui/EditRequest.h"
#include "ui/EntrySummary.h"
#include "ui/HCDlgData.h"
#include "ui/HCDlgSticks.h"

const MsgEntry HCDlgConfig::messageTable[] = {
    MsgRow(HCM_EDITENTRY, &HCDlgConfig::OnEditEntry),
    CommandRow(IDC_STICKS, BN_CLICKED, &HCDlgConfig::OnSticks),
    MsgTableEnd(),
};

namespace {
const int kMinPoll = 10;
const int kMaxPoll = 100;
}  // namespace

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
  pollField.SetValue(shown.pollInterval, kMinPoll, kMaxPoll, 3);
  for (int p = 0; p < kStickCount; ++p) keptSticks[p] = shown.sticks[p];
  sticksKept = false;
  for (int i = 0; i < kInputCount; ++i) {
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

void HCDlgConfig::FillDeviceList() {
  UINT listed = ListedDeviceCount();
  for (UINT id = 0; id < listed; ++id) {
    WCHAR name[kDeviceNameLength];
    FormatDeviceName(id, name);
    deviceList.AddString(name);
  }
  deviceList.SetCurSel(0);
  // An index beyond the list selects nothing; not every implementation of the list
  // clears the selection for it, so it is cleared here.
  if (deviceList.SetCurSel(info->table.deviceIndex) == CB_ERR) deviceList.SetCurSel(-1);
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
  MappingEntry edited;
  {
    HCLockGuard hold(joystick->EngineLock());
    edited = info->table.entries[index];
  }
  HCDlgData editor(&edited, index);
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
  if (editor.DoModal(instance, hwnd) != IDOK || UnitReleased()) return 0;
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
  if (editing || UnitReleased()) return 0;
  editing = 1;
  EditEntry(static_cast<int>(wParam));
  editing = 0;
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
  // An empty field reads 0; the field's range already holds every number typed.
  if (poll < kMinPoll) poll = kMinPoll;
  if (poll > kMaxPoll) poll = kMaxPoll;
  int32_t deviceIndex = device == CB_ERR ? 0 : device;
  {
    HCLockGuard hold(joystick->EngineLock());
    info->table.deviceIndex = deviceIndex;
    info->table.pollInterval = static_cast<int32_t>(poll);
    if (sticksKept)
      for (int p = 0; p < kStickCount; ++p) info->table.sticks[p] = keptSticks[p];
  }
  // Another controller chosen: the unit moves to it now, not at the next start.
  joystick->ChooseController(deviceIndex);
  return 1;
}
