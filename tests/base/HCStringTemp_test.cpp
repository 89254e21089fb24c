#include "base/HCStringTemp.h"

#include <gtest/gtest.h>

#include <string>

#include "base/LibraryObjects.h"
#include "base/Text.h"

namespace {

TEST(HCStringTemp, GrowsExactlyThenByHalf) {
  HCStringTemp s;
  EXPECT_EQ(s.Get(), nullptr);
  EXPECT_EQ(s.Reserve(0), nullptr);
  WCHAR* p = s.Reserve(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(s.capacity, 2);
  EXPECT_EQ(p[0], 0);
  TextCopy(p, L"ab");
  p = s.Reserve(10);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(s.capacity, 15);
  EXPECT_EQ(std::wstring(p), L"ab");  // growth keeps the text
  EXPECT_EQ(s.Reserve(12), p);
  EXPECT_EQ(s.Reserve(-1), p);
  EXPECT_EQ(s.capacity, 15);
  s.Clear();
  EXPECT_EQ(s.Get(), nullptr);
  EXPECT_EQ(s.capacity, 0);
}

TEST(HCStringTemp, FirstAllocationIsExact) {
  HCStringTemp s;
  ASSERT_NE(s.Reserve(7), nullptr);
  EXPECT_EQ(s.capacity, 7);
}

// Where a byte count would wrap (a 32-bit SIZE_T: the Windows build) the request is
// refused before the heap sees it.
TEST(HCStringTemp, HugeRequestsAreRefusedNotWrapped) {
  HCStringTemp s;
  EXPECT_EQ(s.Reserve(0x7FFFFFFF), nullptr);
  ASSERT_NE(s.Reserve(2), nullptr);
  EXPECT_EQ(s.Reserve(0x7FFFFFFF), nullptr);
  EXPECT_EQ(s.capacity, 2);
}

// Every buffer has room for its capacity and the terminator, first made or grown, and a
// request it already has room for keeps it where it is.
TEST(HCStringTemp, RoomForTheCapacityAndTheTerminator) {
  HCStringTemp s;
  for (int n : {1, 7, 8, 12, 13, 40, 1000}) {
    SCOPED_TRACE(n);
    WCHAR* p = s.Reserve(n);
    ASSERT_NE(p, nullptr);
    ASSERT_GE(s.capacity, n);
    EXPECT_GE(HeapSize(stringHeap.handle, 0, p), static_cast<SIZE_T>(s.capacity + 1) * sizeof(WCHAR));
    for (int k = 0; k < s.capacity; ++k) p[k] = L'x';
    p[s.capacity] = 0;
    int capacity = s.capacity;
    EXPECT_EQ(s.Reserve(capacity), p);
    EXPECT_EQ(s.Reserve(n), p);
    EXPECT_EQ(s.capacity, capacity) << "grown for what it had room for";
  }
}

// The string heap grows with its texts: a window text far longer than its first pages
// (and than any block a fixed-size heap gives) still reads.
TEST(HCStringTemp, TextsLongerThanTheHeapsFirstPages) {
  HCStringTemp s;
  ASSERT_NE(s.Reserve(16), nullptr);
  WCHAR* p = s.Reserve(400000);
  ASSERT_NE(p, nullptr);
  p[399999] = L'z';
  p[400000] = 0;
  EXPECT_EQ(TextLength(p + 399999), 1);
}

}  // namespace
