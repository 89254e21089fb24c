#ifdef _WIN32

#include "support/DialogDriver.h"

#include <commdlg.h>
#include <dlgs.h>

namespace {

const UINT kTickMs = 30;
const DWORD kGiveUpMs = 5000;

DialogDriver* running = nullptr;  // one driver at a time: the timer has no context of its own

std::wstring ClassOf(HWND window) {
  WCHAR name[64] = {0};
  GetClassNameW(window, name, 63);
  return name;
}

// What a user would be looking at: a popup menu, or else the visible, enabled dialog
// of this thread (a modal dialog disables its owner).
BOOL CALLBACK FindActive(HWND window, LPARAM found) {
  if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
  std::wstring name = ClassOf(window);
  HWND* result = reinterpret_cast<HWND*>(found);
  if (name == L"#32768") {
    *result = window;
    return FALSE;
  }
  if (name == L"#32770" && !*result) *result = window;
  return TRUE;
}

HWND ActiveDialog() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindActive, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The file name field: the explorer style's combo box, or the edit of the older style.
HWND FileNameField(HWND dialog) {
  HWND combo = GetDlgItem(dialog, cmb13);
  if (combo && IsWindowVisible(combo)) return combo;
  HWND edit = GetDlgItem(dialog, edt1);
  return edit && IsWindowVisible(edit) ? edit : nullptr;
}

struct BoxParts {
  std::wstring text;
  HICON icon = nullptr;
};

BOOL CALLBACK ReadBoxPart(HWND child, LPARAM parts) {
  BoxParts* p = reinterpret_cast<BoxParts*>(parts);
  if (lstrcmpiW(ClassOf(child).c_str(), L"Static") != 0) return TRUE;
  if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
    p->icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
  else if (p->text.empty())
    p->text = WindowText(child);
  return TRUE;
}

SeenDialog Look(HWND dialog) {
  SeenDialog seen;
  seen.owner = GetWindow(dialog, GW_OWNER);
  seen.title = WindowText(dialog);
  if (ClassOf(dialog) == L"#32768") {
    seen.menu = true;
    return seen;
  }
  if (FileNameField(dialog)) {
    seen.fileDialog = true;
    // The dialog shows the proposed name split into its folder and the name field.
    WCHAR folder[MAX_PATH * 2] = {0};
    if (SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH * 2, reinterpret_cast<LPARAM>(folder)) > 0) {
      seen.path = folder;
      if (!seen.path.empty() && seen.path.back() != L'\\') seen.path += L'\\';
    }
    seen.path += WindowText(FileNameField(dialog));
    return seen;
  }
  BoxParts parts;
  EnumChildWindows(dialog, ReadBoxPart, reinterpret_cast<LPARAM>(&parts));
  seen.text = parts.text;
  if (parts.icon && parts.icon == LoadIconW(nullptr, IDI_INFORMATION)) seen.icon = MB_ICONINFORMATION;
  if (parts.icon && parts.icon == LoadIconW(nullptr, IDI_ERROR)) seen.icon = MB_ICONERROR;
  return seen;
}

}  // namespace

bool Press(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (!button) return false;
  PostMessageW(button, BM_CLICK, 0, 0);
  return true;
}

void SendKeys(std::initializer_list<int> keys) {
  std::vector<INPUT> records;
  for (int key : keys) {
    INPUT record = {};
    record.type = INPUT_KEYBOARD;
    record.ki.wVk = static_cast<WORD>(key < 0 ? -key : key);
    record.ki.wScan = static_cast<WORD>(MapVirtualKeyW(record.ki.wVk, MAPVK_VK_TO_VSC));
    record.ki.dwFlags = key < 0 ? KEYEVENTF_KEYUP : 0;
    records.push_back(record);
  }
  SendInput(static_cast<UINT>(records.size()), records.data(), sizeof(INPUT));
}

std::wstring WindowText(HWND window) {
  WCHAR text[512] = {0};
  GetWindowTextW(window, text, 511);
  return text;
}

DialogDriver::DialogDriver() {
  running = this;
  idleSince_ = GetTickCount();
  timer_ = SetTimer(nullptr, 0, kTickMs, Tick);
}

DialogDriver::~DialogDriver() {
  KillTimer(nullptr, timer_);
  running = nullptr;
}

void DialogDriver::Then(Step step) { steps_.push_back({step, false}); }
void DialogDriver::ThenOnSame(Step step) { steps_.push_back({step, true}); }

void DialogDriver::ThenChooseFile(const std::wstring& path, bool sameDialog) {
  Step step = [path](HWND dialog, const SeenDialog& seen) {
    HWND field = FileNameField(dialog);
    if (!field) return false;
    SetWindowTextW(field, path.c_str());
    return Press(dialog, IDOK);
  };
  if (sameDialog)
    ThenOnSame(step);
  else
    Then(step);
}

void DialogDriver::ThenCancelFile() {
  Then([](HWND dialog, const SeenDialog& seen) { return seen.fileDialog && Press(dialog, IDCANCEL); });
}

void DialogDriver::ThenPress(int button) {
  Then([button](HWND dialog, const SeenDialog& seen) {
    return !seen.fileDialog && !seen.menu && Press(dialog, button);
  });
}

void CALLBACK DialogDriver::Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (running) running->OnTick();
}

void DialogDriver::OnTick() {
  HWND dialog = ActiveDialog();
  if (!dialog) {
    handled_ = nullptr;
    return;
  }
  SeenDialog seen = Look(dialog);
  if (next_ < steps_.size() && (dialog == handled_) == steps_[next_].same && steps_[next_].step(dialog, seen)) {
    seen_.push_back(seen);
    handled_ = dialog;
    ++next_;
    idleSince_ = GetTickCount();
    return;
  }
  // A dialog no step takes, or one that stays after its step: close it after a while,
  // so the test ends, and fails.
  if (GetTickCount() - idleSince_ < kGiveUpMs) return;
  ++unexpected_;
  seen_.push_back(seen);
  handled_ = dialog;
  idleSince_ = GetTickCount();
  if (seen.menu)
    EndMenu();
  else
    EndDialog(dialog, IDCANCEL);  // ends even a dialog that refuses Escape
}

#endif
