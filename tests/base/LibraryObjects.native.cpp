// The library-wide objects through the library's own entry point.
#include <gtest/gtest.h>
#include <standin/control.h>

#include "base/HCStringTemp.h"
#include "base/LibraryObjects.h"

// Declared outside the unnamed namespace, since inside it the name would mean a separate function
// local to this file.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID);

namespace {

bool AllHeapsUp() { return stringHeap.handle && spareHeaps[0].handle && spareHeaps[1].handle; }

TEST(LibraryObjects, LoadSetsUpTheAtomAndThreeHeapsAndUnloadReleasesThem) {
  ASSERT_TRUE(AllHeapsUp());
  ASSERT_NE(wndPropAtom, 0);
  int heaps = standin::LiveHeapCount();
  int references = standin::AtomCount(L"WNDPROP");

  EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr), TRUE);
  // The three are stringHeap and both spareHeaps; counted from a baseline, so 5 live heaps must
  // become 2.
  EXPECT_EQ(standin::LiveHeapCount(), heaps - 3);
  // Global atoms are reference counted, so an unload gives back one reference and other holders
  // keep theirs.
  EXPECT_EQ(standin::AtomCount(L"WNDPROP"), references - 1);
  EXPECT_EQ(wndPropAtom, 0);
  EXPECT_EQ(stringHeap.handle, nullptr);
  EXPECT_EQ(spareHeaps[0].handle, nullptr);
  EXPECT_EQ(spareHeaps[1].handle, nullptr);

  EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
  EXPECT_EQ(standin::LiveHeapCount(), heaps);
  EXPECT_EQ(standin::AtomCount(L"WNDPROP"), references);
  EXPECT_EQ(GlobalFindAtomW(L"WNDPROP"), wndPropAtom);
  EXPECT_TRUE(AllHeapsUp());
  // Threads coming and going touch nothing.
  HANDLE before = stringHeap.handle;
  DllMain(nullptr, DLL_THREAD_ATTACH, nullptr);
  DllMain(nullptr, DLL_THREAD_DETACH, nullptr);
  // The handle is compared as well as the count, because destroying and recreating the heap would
  // leave the count equal.
  EXPECT_EQ(stringHeap.handle, before);
  EXPECT_EQ(standin::LiveHeapCount(), heaps);
}

TEST(LibraryObjects, WhatCannotBeCreatedFailsCleanlyAndTheLoadStillSucceeds) {
  // Unloaded first, so the zero atom and null heap checked below come from the refused creations.
  UnloadLibraryObjects();
  standin::Refuse(standin::REFUSE_ATOMS, true);
  standin::Refuse(standin::REFUSE_HEAP_CREATE, true);
  EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
  standin::Refuse(standin::REFUSE_ATOMS, false);
  standin::Refuse(standin::REFUSE_HEAP_CREATE, false);
  EXPECT_EQ(wndPropAtom, 0);
  EXPECT_EQ(stringHeap.handle, nullptr);
  {
    // The inner scope ends this string while the heap is still missing, so its destructor is
    // exercised in that state too.
    HCStringTemp s;
    EXPECT_EQ(s.Reserve(8), nullptr);
  }
  // Unloading what is not there releases nothing twice.
  int heaps = standin::LiveHeapCount();
  EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr), TRUE);
  EXPECT_EQ(standin::LiveHeapCount(), heaps);
  // Loads everything again, as tests later in this process expect the objects to be up.
  LoadLibraryObjects();
  EXPECT_TRUE(AllHeapsUp());
  EXPECT_NE(wndPropAtom, 0);
}

}  // namespace
