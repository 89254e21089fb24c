// The file name the menu's save and load dialogs propose.
#pragma once
#include <windows.h>

// The file dialogs are told this many characters, terminator included; the buffer
// holds two more.
const int kFileNameLimit = 260;
const int kFileNameBuffer = kFileNameLimit + 2;

// The settings file's extension: the unit's own file beside the DLL, and the one the
// dialogs add to a name typed without one.
const WCHAR kSettingsExt[] = L"cfg";

// The current directory followed by "\zorvelix.cfg"; "zorvelix.cfg" alone when the
// directory cannot be read or leaves no room for the name within kFileNameLimit.
void ProposeSettingsName(WCHAR (&buffer)[kFileNameBuffer]);
