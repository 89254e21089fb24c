// What zorvelix-host remembers for the user, under HKEY_CURRENT_USER\Software\zorvelix-host:
// whether the first-start note was shown, and whether the controller notes are wanted.
#pragma once
#include <windows.h>

extern const WCHAR kHostSettingsKey[];
extern const WCHAR kFirstStartShownValue[];
extern const WCHAR kShowNotesValue[];

// The DWORD value as a flag; `fallback` when it is not there or not a DWORD.
bool ReadHostFlag(const WCHAR* name, bool fallback);
bool WriteHostFlag(const WCHAR* name, bool value);
