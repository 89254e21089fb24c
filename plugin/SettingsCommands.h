// The common file dialogs and the result message of the menu's save and load commands.
#pragma once
#include <windows.h>

// The open dialog (isOpen not 0) or the save dialog. `buffer` holds the proposed name
// on entry and the chosen path on return, and has room for size + 1 characters.
// 2 without showing anything for a null buffer or a size of 0; otherwise the dialog
// function's answer: not 0 when the user confirmed a name.
BOOL ChooseFile(int isOpen, WCHAR* buffer, DWORD size, HWND owner, const WCHAR* filter, const WCHAR* defaultExt,
                const WCHAR* initialDir, const WCHAR* title, DWORD flags);

// "<object>を<verb>しました。" or "<object>の<verb>に失敗しました。" under "結果";
// returns `result`.
int ShowResult(int result, HWND owner, const WCHAR* object, const WCHAR* verb);
