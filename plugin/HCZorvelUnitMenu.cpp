// The unit's popup menu and its commands, on the host's thread.
#include <windows.h>
#include <commdlg.h>

#include "base/Foreground.h"
#include "base/HCMenuPopup.h"
#include "plugin/HCZorvelUnit.h"
#include "plugin/SettingsCommands.h"
#include "plugin/SettingsFileName.h"
#include "res/ResourceIds.h"
#include "ui/HCDlgConfig.h"

namespace {

typedef void (HCZorvelUnit::*MenuCommand)(HWND owner);
struct MenuRow {
  UINT id;
  MenuCommand command;
};
const MenuRow kMenuRows[] = {
    {IDC_MENU_CONFIG, &HCZorvelUnit::OpenConfigDialog},
    {IDC_MENU_SAVE, &HCZorvelUnit::SaveSettingsAs},
    {IDC_MENU_LOAD, &HCZorvelUnit::LoadSettingsFrom},
};
// Only the popup at position 0 of menu 200 is shown, at the cursor, toward the
// screen's middle; the chosen id comes back instead of a message.
const UINT kMenuFlags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON;

const WCHAR kSettingsFilter[] = L"キーコンフィグファイル(*.cfg)\0*.cfg\0";
const WCHAR kObjectWord[] = L"キーコンフィグ";
const WCHAR kSaveWord[] = L"保存";
const WCHAR kLoadWord[] = L"読込み";
// No "file must exist" for a save: the platform means it for open dialogs, and it
// would refuse the new name a save usually gives. The current directory is the
// host's (its relative paths, its library search): browsing must not move it.
const DWORD kSaveFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
const DWORD kLoadFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
static_assert(kSaveFlags == 2062 && kLoadFlags == 6156, "the dialogs' flags");

}  // namespace

int HCZorvelUnit::ShowMenu(int32_t value, HWND* hostWindow) {
  HWND owner = hostWindow ? *hostWindow : nullptr;
  // A second menu from inside the first's loops would run a second dialog over the
  // same unit; the user is shown the one open instead.
  if (!EnterUse()) {
    openWindows.BringToFront();
    return 0;
  }
  int command = IDC_MENU_CONFIG;
  if (value != kShowMenuConfig) {
    HCOpenWindows::Scope open(openWindows, HCOpenWindows::MENU, owner);
    HCMenuPopup menu;
    command = menu.Show(instance, MAKEINTRESOURCEW(IDM_PLUGIN), 0, kMenuFlags, owner, nullptr);
  } else {
    ForceForeground(owner);  // as the menu does, so the dialog opens in front
  }
  if (command && !openWindows.Closed())
    for (const MenuRow& row : kMenuRows)
      if (row.id == static_cast<UINT>(command)) (this->*row.command)(owner);
  LeaveUse();  // may delete the unit: released while the menu or a dialog was open
  return command ? 1 : 0;
}

void HCZorvelUnit::ReleaseFromMenu() {
  StopForRelease();
  // The loops on the stack return into this library: it stays loaded for the rest of
  // the process, whatever the host frees after the release.
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&ReleaseTarnDll), &self);
  openWindows.CloseAll();
}

// The dialog edits the live table itself; nothing is written to a file here. Each
// window below is shown only if no release came before its call was counted: one from
// another thread may land between ShowMenu's look and here, and found no call to end.
void HCZorvelUnit::OpenConfigDialog(HWND owner) {
  HCDlgConfig dialog(&info, &joystick, &openWindows);
  HCOpenWindows::Scope open(openWindows, HCOpenWindows::DIALOGS, owner);
  if (!openWindows.Closed()) dialog.DoModal(instance, owner);
}

// Each modal call below may come back after a release: the unit then goes on with
// nothing, no file is written and no message shown.
void HCZorvelUnit::SaveSettingsAs(HWND owner) {
  WCHAR name[kFileNameBuffer];
  ProposeSettingsName(name);
  if (ChooseSettingsFile(0, name, owner) != CHOICE_CONFIRMED || openWindows.Closed()) return;
  ShowOutcome(SaveTableTo(name), owner, kSaveWord);
}

void HCZorvelUnit::LoadSettingsFrom(HWND owner) {
  WCHAR name[kFileNameBuffer];
  ProposeSettingsName(name);
  if (ChooseSettingsFile(1, name, owner) != CHOICE_CONFIRMED || openWindows.Closed()) return;
  // Read aside; the live table changes only for a file read whole, between passes,
  // with whatever the engine held down released first.
  HCZorvelInfo loaded;
  int result = loaded.LoadFile(name);
  if (result) {
    joystick.ReplaceTable(info.table, loaded.table);
    joystick.ChooseController(loaded.table.deviceIndex);  // another choice moves at once
    unreadSettings = false;
  }
  ShowOutcome(result, owner, kLoadWord);
}

FileChoice HCZorvelUnit::ChooseSettingsFile(int isOpen, WCHAR* name, HWND owner) {
  HCOpenWindows::Scope open(openWindows, HCOpenWindows::DIALOGS, owner);
  if (openWindows.Closed()) return CHOICE_NOT_SHOWN;  // the unit is going: no dialog shows
  return ChooseFile(isOpen, name, kFileNameLimit, owner, kSettingsFilter, kSettingsExt, nullptr, nullptr,
                    isOpen ? kLoadFlags : kSaveFlags);
}

void HCZorvelUnit::ShowOutcome(int result, HWND owner, const WCHAR* verb) {
  HCOpenWindows::Scope open(openWindows, HCOpenWindows::DIALOGS, owner);
  if (!openWindows.Closed()) ShowResult(result, owner, kObjectWord, verb);
}
