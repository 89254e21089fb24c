// A private heap of the library, created at load and destroyed at unload.
#pragma once
#include <windows.h>

class HCPrivateHeap {
 public:
  // Growable heap of `pages` system pages to start with; handle stays null on failure.
  void Create(int pages);
  // HeapDestroy's result, or 0 when there was no heap.
  BOOL Destroy();

  HANDLE handle = nullptr;
};

// The heap every HCStringTemp allocates from.
extern HCPrivateHeap stringHeap;
