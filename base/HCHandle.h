// Owned kernel handles. Most kinds (thread, event, timer) hold null while they hold
// none; a file handle holds INVALID_HANDLE_VALUE, which is what CreateFileW fails with.
#pragma once
#include <windows.h>

#include "base/HCOwner.h"

struct NullHandleTraits {
  typedef HANDLE Type;
  static HANDLE None() { return nullptr; }
  static void Close(HANDLE handle) { CloseHandle(handle); }
};

struct FileHandleTraits {
  typedef HANDLE Type;
  static HANDLE None() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) { CloseHandle(handle); }
};

typedef HCOwner<NullHandleTraits> HCHandle;
typedef HCOwner<FileHandleTraits> HCFileHandle;
