// The common file dialogs and the result message of the menu's save and load commands.
#pragma once
#include <windows.h>

// What became of a file dialog. Only CHOICE_CONFIRMED leaves a name to use: test for
// it by name, since CHOICE_NOT_SHOWN is not 0 either.
enum FileChoice {
  CHOICE_CANCELLED = 0,  // the user cancelled, or the dialog failed
  CHOICE_CONFIRMED = 1,  // `buffer` holds the chosen path
  CHOICE_NOT_SHOWN = 2,  // a null buffer or a size of 0: nothing was shown
};

// The open dialog (isOpen not 0) or the save dialog. `buffer` holds the proposed name
// on entry and the chosen path on return, and has room for size + 1 characters.
FileChoice ChooseFile(int isOpen, WCHAR* buffer, DWORD size, HWND owner, const WCHAR* filter,
                      const WCHAR* defaultExt, const WCHAR* initialDir, const WCHAR* title, DWORD flags);

// "<object>を<verb>しました。" or "<object>の<verb>に失敗しました。" under "結果";
// returns `result`.
int ShowResult(int result, HWND owner, const WCHAR* object, const WCHAR* verb);
