#include "mapping/HCStringPath.h"

#include "base/Text.h"

int HCStringPath::SetModulePath(HINSTANCE instance, const WCHAR* newText, WCHAR findChar, WCHAR stopChar) {
  if (!newText || !*newText) return 0;
  buffer[0] = 0;
  DWORD length = GetModuleFileNameW(instance, buffer, kCapacity);
  buffer[kCapacity] = 0;
  // An answer that filled the buffer is a name cut short: it names another file or none.
  if (!length || length >= static_cast<DWORD>(kCapacity)) return 0;
  WCHAR* place = TextFindLast(buffer, findChar, stopChar);
  if (!place) return 0;
  int start = static_cast<int>(place - buffer) + 1;
  if (start + TextLength(newText) > kCapacity) return 0;
  TextCopy(buffer + start, newText);
  return 1;
}
