/*
 * Checks the fixed text buffer inside HCStringPath and the backward search, TextFindLast, that
 * finds one character without passing another.
 */
#include "mapping/HCStringPath.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Text.h"

namespace {

TEST(HCStringPath, BufferBehaviour) {
  HCStringPath s;
  EXPECT_EQ(s.Get()[0], 0);
  EXPECT_EQ(s.Get(), s.buffer);
  s.buffer[0] = L'x';
  s.buffer[1] = 0;
  EXPECT_EQ(s.Reserve(0), s.buffer);
  EXPECT_EQ(s.Reserve(-3), s.buffer);
  EXPECT_EQ(s.Reserve(260), s.buffer);
  // 260 characters is the most it holds; a larger request gets null, not a bigger buffer.
  EXPECT_EQ(s.Reserve(261), nullptr);
  EXPECT_EQ(s.buffer[0], L'x');  // Reserve never touches the text
  s.Clear();
  EXPECT_EQ(s.buffer[0], 0);
}

TEST(TextFindLast, SearchesBackToTheStopCharacter) {
  const WCHAR* t = L"C:\\a.b\\c.d.e";
  EXPECT_EQ(TextFindLast(t, L'.', L'\\'), t + 10);
  // From the end, the backslash comes before the dot of "a.b", so a folder's dot is not taken for
  // an extension.
  EXPECT_EQ(TextFindLast(L"C:\\a.b\\cde", L'.', L'\\'), nullptr);
  EXPECT_EQ(TextFindLast(t, L'\\', L'\\'), t + 6);  // sought is tested first
  EXPECT_EQ(TextFindLast(L"abc", L'x', L'y'), nullptr);
  EXPECT_EQ(TextFindLast(static_cast<const WCHAR*>(nullptr), L'.', L'\\'), nullptr);
  EXPECT_EQ(TextFindLast(L"", L'.', L'\\'), nullptr);
}

}  // namespace
