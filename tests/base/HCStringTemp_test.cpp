#include "base/HCStringTemp.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
