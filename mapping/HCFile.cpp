/*
 * Wraps one CreateFileW, ReadFile or WriteFile call per method and reduces its outcome to 1 or 0.
 */
#include "mapping/HCFile.h"

int HCFile::Open(const WCHAR* name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                 DWORD flags, HANDLE templateFile) {
  if (!name) return 0;
  HANDLE opened = CreateFileW(name, access, share, security, disposition, flags, templateFile);
  // No call comes between the failure and the return, so GetLastError still holds its reason.
  if (opened == INVALID_HANDLE_VALUE) return 0;
  handle.Attach(opened);
  return 1;
}

int HCFile::Read(void* buffer, DWORD count) {
  if (!IsOpen() || !buffer) return 0;
  if (count == 0) return 1;
  DWORD done = 0;
  if (!ReadFile(handle.Get(), buffer, count, &done, nullptr)) return 0;
  // ReadFile also succeeds at the file's end, with fewer bytes than asked.
  return done == count ? 1 : 0;
}

int HCFile::ReadUpTo(void* buffer, DWORD count, DWORD* done) {
  *done = 0;
  if (!IsOpen() || !buffer) return 0;
  if (count == 0) return 1;
  // Reaching the end still gives 1; *done, possibly 0, tells how much arrived.
  return ReadFile(handle.Get(), buffer, count, done, nullptr) ? 1 : 0;
}

int HCFile::Write(const void* buffer, DWORD count) {
  if (!IsOpen() || !buffer) return 0;
  if (count == 0) return 1;
  DWORD done = 0;
  if (!WriteFile(handle.Get(), buffer, count, &done, nullptr)) return 0;
  return done == count ? 1 : 0;
}
