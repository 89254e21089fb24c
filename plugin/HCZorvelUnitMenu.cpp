// The unit's popup menu and its commands, on the host's thread.
#include <windows.h>
#include <commdlg.h>

#include "plugin/HCZorvelUnit.h"
#include "plugin/SettingsCommands.h"
#include "plugin/SettingsFileName.h"

namespace {

const WCHAR kSettingsFilter[] = L"キーコンフィグファイル(*.cfg)\0*.cfg\0";
const WCHAR kSettingsExt[] = L"cfg";
const WCHAR kObjectWord[] = L"キーコンフィグ";
const WCHAR kSaveWord[] = L"保存";
const WCHAR kLoadWord[] = L"読込み";
// No "file must exist" for a save: the platform means it for open dialogs, and it
// would refuse the new name a save usually gives.
const DWORD kSaveFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
const DWORD kLoadFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
static_assert(kSaveFlags == 2054 && kLoadFlags == 6148, "the dialogs' flags");

}  // namespace

void HCZorvelUnit::SaveSettingsAs(HWND owner) {
  WCHAR name[kFileNameBuffer];
  ProposeSettingsName(name);
  if (!ChooseFile(0, name, kFileNameLimit, owner, kSettingsFilter, kSettingsExt, nullptr, nullptr, kSaveFlags))
    return;
  ShowResult(SaveTableTo(name), owner, kObjectWord, kSaveWord);
}

void HCZorvelUnit::LoadSettingsFrom(HWND owner) {
  WCHAR name[kFileNameBuffer];
  ProposeSettingsName(name);
  if (!ChooseFile(1, name, kFileNameLimit, owner, kSettingsFilter, kSettingsExt, nullptr, nullptr, kLoadFlags))
    return;
  // Read aside; the live table changes only for a file read whole, between passes,
  // with whatever the engine held down released first.
  HCZorvelInfo loaded;
  int result = loaded.LoadFile(name);
  if (result) joystick.ReplaceTable(info.table, loaded.table);
  ShowResult(result, owner, kObjectWord, kLoadWord);
}
