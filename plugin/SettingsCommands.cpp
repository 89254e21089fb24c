#include "plugin/SettingsCommands.h"

#include <commdlg.h>

#include <cstring>

#include "base/Text.h"

namespace {
const WCHAR kDoneFormat[] = L"%sを%sしました。";
const WCHAR kFailedFormat[] = L"%sの%sに失敗しました。";
const WCHAR kResultTitle[] = L"結果";
const int kMessageLength = 48;
const int kWordLength = 15;  // two words and the longest format fit the message
}  // namespace

// The record the 32-bit platform expects, with the fields added since Windows 2000.
static_assert(sizeof(OPENFILENAMEW) == 88 || sizeof(void*) != 4, "OPENFILENAMEW of a 32-bit program");

FileChoice ChooseFile(int isOpen, WCHAR* buffer, DWORD size, HWND owner, const WCHAR* filter,
                      const WCHAR* defaultExt, const WCHAR* initialDir, const WCHAR* title, DWORD flags) {
  if (!buffer || size == 0) return CHOICE_NOT_SHOWN;
  OPENFILENAMEW dialog;
  std::memset(&dialog, 0, sizeof dialog);
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer;
  dialog.nMaxFile = size;
  dialog.lpstrInitialDir = initialDir;
  dialog.lpstrTitle = title;
  dialog.Flags = flags;
  dialog.lpstrDefExt = defaultExt;
  BOOL chosen = isOpen ? GetOpenFileNameW(&dialog) : GetSaveFileNameW(&dialog);
  buffer[size] = 0;
  return chosen ? CHOICE_CONFIRMED : CHOICE_CANCELLED;
}

int ShowResult(int result, HWND owner, const WCHAR* object, const WCHAR* verb) {
  WCHAR objectWord[kWordLength + 1] = {0}, verbWord[kWordLength + 1] = {0}, text[kMessageLength];
  TextCopyN(objectWord, object, kWordLength);
  TextCopyN(verbWord, verb, kWordLength);
  // wsprintfW takes no buffer size, so the word limit is what bounds the text: 15 + 15 + 9 fixed
  // characters and the terminator make 40 of 48.
  wsprintfW(text, result ? kDoneFormat : kFailedFormat, objectWord, verbWord);
  MessageBoxW(owner, text, kResultTitle, MB_OK | (result ? MB_ICONINFORMATION : MB_ICONERROR));
  return result;
}
