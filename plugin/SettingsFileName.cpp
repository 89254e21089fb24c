#include "plugin/SettingsFileName.h"

#include "base/Text.h"

namespace {
const WCHAR kSettingsName[] = L"zorvelix.cfg";
const int kSettingsNameLength = sizeof kSettingsName / sizeof kSettingsName[0] - 1;
}  // namespace

void ProposeSettingsName(WCHAR (&buffer)[kFileNameBuffer]) {
  // The answer is the length without the terminator, or the size needed when the
  // directory is longer than the buffer (nothing written then), or 0 on failure.
  DWORD length = GetCurrentDirectoryW(kFileNameLimit, buffer);
  if (length == 0 || length + 1 + kSettingsNameLength >= static_cast<DWORD>(kFileNameLimit)) {
    TextCopy(buffer, kSettingsName);
    return;
  }
  // A drive's root already ends in the separator.
  if (buffer[length - 1] != L'\\') buffer[length++] = L'\\';
  TextCopy(buffer + length, kSettingsName);
}
