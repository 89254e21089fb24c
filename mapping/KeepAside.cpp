#include "mapping/KeepAside.h"

#include "base/Text.h"
#include "mapping/HCZorvelInfo.h"

namespace {

const WCHAR kAsideSuffix[] = L".bad";
const int kSuffixLength = sizeof kAsideSuffix / sizeof kAsideSuffix[0] - 1;
// ".bad" and then ".bad2" to ".bad999": past that the user has something to tidy first.
const int kLastNumber = 999;
const int kNumberDigits = 3;

// "<path>.bad" for 1, "<path>.bad<n>" above; false when the name would not fit in MAX_PATH.
bool AsideName(const WCHAR* path, int number, WCHAR (&name)[MAX_PATH]) {
  int length = TextLength(path);
  if (length + kSuffixLength + kNumberDigits >= MAX_PATH) return false;
  TextCopy(name, path);
  WCHAR* at = name + length;
  TextCopy(at, kAsideSuffix);
  at += kSuffixLength;
  if (number > 1) {
    WCHAR digits[10];  // any int's
    int count = 0;
    for (; number; number /= 10) digits[count++] = static_cast<WCHAR>(L'0' + number % 10);
    while (count) *at++ = digits[--count];
  }
  *at = 0;
  return true;
}

}  // namespace

int KeepFileAside(const WCHAR* path) {
  if (!path || !*path) return 0;
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return OutcomeOfFailedOpen(GetLastError()) == LOAD_NO_FILE;
  WCHAR name[MAX_PATH];
  for (int number = 1; number <= kLastNumber; ++number) {
    if (!AsideName(path, number, name)) return 0;
    // Without MOVEFILE_REPLACE_EXISTING a name already taken is refused, never replaced.
    if (MoveFileExW(path, name, MOVEFILE_WRITE_THROUGH)) return 1;
    DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return 0;
  }
  return 0;
}
