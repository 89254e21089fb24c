// The string heap's failures: a missing heap and refused allocations.
#include <gtest/gtest.h>
#include <standin/control.h>

#include <string>

#include "base/HCPrivateHeap.h"
#include "base/HCStringTemp.h"
#include "base/ReadWindowText.h"
#include "base/Text.h"

namespace {

TEST(StringHeap, CreatedAtLoadAndFreedWithTheStrings) {
  ASSERT_NE(stringHeap.handle, nullptr);
  size_t before = standin::LiveHeapBlocks(stringHeap.handle);
  {
    HCStringTemp s;
    ASSERT_NE(s.Reserve(40), nullptr);
    EXPECT_EQ(standin::LiveHeapBlocks(stringHeap.handle), before + 1);
  }
  EXPECT_EQ(standin::LiveHeapBlocks(stringHeap.handle), before);
}

TEST(StringHeap, MissingHeapMakesReserveGiveNull) {
  HCPrivateHeap saved = stringHeap;
  stringHeap.handle = nullptr;
  HCStringTemp s;
  EXPECT_EQ(s.Reserve(5), nullptr);
  HWND w = standin::CreateTextWindow(L"title");
  EXPECT_EQ(ReadWindowText(s, w), 0);
  standin::DestroyTextWindow(w);
  stringHeap = saved;
}

// A string let go of after the library's heap is gone (a static one, at unload) touches
// no heap: its block went with the heap.
TEST(StringHeap, AStringLetGoAfterTheHeapIsGoneCallsNoHeap) {
  HCPrivateHeap saved = stringHeap;
  HCStringTemp s;
  ASSERT_NE(s.Reserve(5), nullptr);
  stringHeap.handle = nullptr;
  s.Clear();  // the stand-in stops the program on a call with a heap that is not there
  EXPECT_EQ(s.Get(), nullptr);
  EXPECT_EQ(s.capacity, 0);
  EXPECT_EQ(s.Reserve(3), nullptr);
  stringHeap = saved;
}

TEST(StringHeap, RefusedGrowthKeepsTextAndCapacity) {
  HCStringTemp s;
  WCHAR* p = s.Reserve(4);
  ASSERT_NE(p, nullptr);
  TextCopy(p, L"keep");
  standin::FailHeapAllocsAfter(0);
  EXPECT_EQ(s.Reserve(100), nullptr);
  standin::FailHeapAllocsAfter(-1);
  EXPECT_EQ(s.Get(), p);
  EXPECT_EQ(s.capacity, 4);
  EXPECT_EQ(std::wstring(s.Get()), L"keep");

  HCStringTemp fresh;
  standin::FailHeapAllocsAfter(0);
  EXPECT_EQ(fresh.Reserve(3), nullptr);
  standin::FailHeapAllocsAfter(-1);
  EXPECT_EQ(fresh.capacity, 0);
}

TEST(HeapObject, CreateAndDestroy) {
  HCPrivateHeap heap;
  EXPECT_EQ(heap.Destroy(), 0);
  heap.Create(32);
  ASSERT_NE(heap.handle, nullptr);
  EXPECT_NE(heap.Destroy(), 0);
  EXPECT_EQ(heap.handle, nullptr);
  standin::Refuse(standin::REFUSE_HEAP_CREATE, true);
  heap.Create(32);
  EXPECT_EQ(heap.handle, nullptr);
  standin::Refuse(standin::REFUSE_HEAP_CREATE, false);
}

TEST(ReadWindowTextNative, ReadsEmptiesAndRefuses) {
  HCStringTemp s;
  EXPECT_EQ(ReadWindowText(s, nullptr), 0);
  HWND w = standin::CreateTextWindow(L"コンフィグ 16");
  ASSERT_EQ(ReadWindowText(s, w), 1);
  EXPECT_EQ(std::wstring(s.Get()), L"コンフィグ 16");
  standin::DestroyTextWindow(w);
  HWND empty = standin::CreateTextWindow(L"");
  ASSERT_EQ(ReadWindowText(s, empty), 1);
  EXPECT_EQ(s.Get(), nullptr);  // cleared
  standin::DestroyTextWindow(empty);
}

}  // namespace
