/*
 * Sizes a growable heap in system pages, and clears the handle so a second Destroy returns 0.
 */
#include "base/HCPrivateHeap.h"

void HCPrivateHeap::Create(int pages) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  handle = HeapCreate(0, static_cast<SIZE_T>(pages) * info.dwPageSize, 0);
}

BOOL HCPrivateHeap::Destroy() {
  HANDLE old = handle;
  handle = nullptr;
  return old ? HeapDestroy(old) : 0;
}
