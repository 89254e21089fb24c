/*
 * Allocates, grows and frees a text buffer on the shared string heap, keeping the old buffer when
 * growth fails.
 */
#include "base/HCStringTemp.h"

#include "base/HCPrivateHeap.h"

void HCStringTemp::Clear() {
  WCHAR* old = buffer;
  buffer = nullptr;
  capacity = 0;
  if (old && stringHeap.handle) HeapFree(stringHeap.handle, 0, old);
}

WCHAR* HCStringTemp::Reserve(int n) {
  if (n < 1) return buffer;
  if (buffer && capacity >= n) return buffer;
  HANDLE heap = stringHeap.handle;
  if (!heap) return nullptr;
  // Sizes are computed wide so a huge request is refused instead of wrapping.
  if (buffer) {
    // For n = 100 this gives 150, allocated as 151 units to leave room for the terminator.
    long long grown = static_cast<long long>(n) + n / 2;
    if (grown > 0x3FFFFFFF) return nullptr;
    // A failed HeapReAlloc leaves the old block valid, so buffer is replaced only after success.
    void* p = HeapReAlloc(heap, 0, buffer, static_cast<SIZE_T>((grown + 1) * sizeof(WCHAR)));
    if (!p) return nullptr;
    buffer = static_cast<WCHAR*>(p);
    capacity = static_cast<int>(grown);
    return buffer;
  }
  int size = n == 1 ? 2 : n;
  if (size > 0x3FFFFFFF) return nullptr;
  void* p = HeapAlloc(heap, 0, static_cast<SIZE_T>(size + 1) * sizeof(WCHAR));
  if (!p) return nullptr;
  buffer = static_cast<WCHAR*>(p);
  buffer[0] = 0;
  capacity = size;
  return buffer;
}
