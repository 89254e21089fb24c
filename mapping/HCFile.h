// An owned file handle; the file is open for one load or save only.
#pragma once
#include <windows.h>

#include "base/HCHandle.h"

// Base with no data: construction and destruction do nothing. It marks an object made
// for one operation on the caller's stack; kept, empty, as the file wrapper's base.
class HCHeapLocal {};

class HCFile : public HCHeapLocal {
 public:
  HCFile() {}
  HCFile(const HCFile&) = delete;
  HCFile& operator=(const HCFile&) = delete;

  // CreateFileW with these arguments. On failure the handle held before stays held.
  int Open(const WCHAR* name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
           DWORD flags, HANDLE templateFile);
  void Close() { handle.Close(); }
  // One call for all `count` bytes; 1 only when all of them were transferred.
  int Read(void* buffer, DWORD count);
  int Write(const void* buffer, DWORD count);
  // Up to `count` bytes, fewer where the file ends; 1 unless the read itself failed.
  int ReadUpTo(void* buffer, DWORD count, DWORD* done);
  bool IsOpen() const { return static_cast<bool>(handle); }

  HCFileHandle handle;  // INVALID_HANDLE_VALUE while no file is open
};
