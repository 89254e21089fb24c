/*
 * Defines the library's shared globals and sets them up and tears them down in opposite orders.
 */
#include "base/LibraryObjects.h"

HCPrivateHeap stringHeap;
HCPrivateHeap spareHeaps[2];
ATOM wndPropAtom = 0;

namespace {
const int kHeapPages = 32;
}

void LoadLibraryObjects() {
  wndPropAtom = GlobalAddAtomW(L"WNDPROP");
  stringHeap.Create(kHeapPages);
  for (HCPrivateHeap& heap : spareHeaps) heap.Create(kHeapPages);
}

void UnloadLibraryObjects() {
  for (int i = 1; i >= 0; --i) spareHeaps[i].Destroy();
  // HeapDestroy discards blocks still allocated, so no string buffer may be used afterwards.
  stringHeap.Destroy();
  if (wndPropAtom) GlobalDeleteAtom(wndPropAtom);
  wndPropAtom = 0;
}
