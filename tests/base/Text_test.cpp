/*
 * Pins down the wide-string helpers at their edges: null, empty and cut-off text. A null argument
 * never crashes them: the length is 0, the end is null, a comparison gives -1 and a copy writes
 * nothing.
 */
#include "base/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Text, LengthAndEnd) {
  EXPECT_EQ(TextLength(nullptr), 0);
  EXPECT_EQ(TextLength(L""), 0);
  EXPECT_EQ(TextLength(L"ゾルベル"), 4);
  const WCHAR* t = L"abc";
  EXPECT_EQ(TextEnd(t), t + 3);
  EXPECT_EQ(TextEnd(static_cast<const WCHAR*>(nullptr)), nullptr);
  WCHAR m[] = L"abcd";
  EXPECT_EQ(TextEnd(m), m + 4);
  EXPECT_EQ(TextEnd(static_cast<WCHAR*>(nullptr)), nullptr);
}

TEST(Text, Compare) {
  // Characters compare as unsigned: 0x8000 sorts after 'z' (0x7A), where a signed 16-bit
  // comparison would put it first.
  const WCHAR high[] = {0x8000, 0};
  struct Case {
    const WCHAR* a;
    const WCHAR* b;
    int result;
  };
  // A null on either side gives -1, even against another null, so the order is not symmetric once
  // nulls are involved.
  const Case cases[] = {
      {nullptr, nullptr, -1}, {nullptr, L"a", -1}, {L"a", nullptr, -1}, {L"", L"", 0},
      {L"a", L"b", -1},       {L"b", L"a", 1},     {L"ab", L"a", 1},    {L"a", L"ab", -1},
      {L"abc", L"abc", 0},    {high, L"z", 1},     {L"z", high, -1},    {L"A", L"a", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(TextCompare(c.a, c.b), c.result);
}

TEST(Text, Copy) {
  WCHAR d[8] = {L'q', L'q', L'q', L'q', L'q', L'q', L'q', L'q'};
  TextCopy(d, nullptr);
  EXPECT_EQ(d[0], L'q');  // untouched, not even a terminator
  TextCopy(nullptr, L"x");
  TextCopy(d, L"abc");
  EXPECT_EQ(std::wstring(d), L"abc");
  TextCopy(d, L"");
  EXPECT_EQ(d[0], 0);
}

TEST(Text, CopyN) {
  struct Case {
    const WCHAR* source;
    int count;
    const WCHAR* result;
  };
  // The count leaves out the terminator: 3 writes "abc" and a 0, four characters. Zero or less
  // writes the terminator alone.
  const Case cases[] = {
      {L"abcdef", 3, L"abc"}, {L"abcdef", 6, L"abcdef"}, {L"abcdef", 10, L"abcdef"},
      {L"abc", 0, L""},       {L"abc", -4, L""},         {L"", 5, L""},
  };
  for (const Case& c : cases) {
    WCHAR d[12];
    for (WCHAR& w : d) w = L'#';
    TextCopyN(d, c.source, c.count);
    EXPECT_EQ(std::wstring(d), c.result);
  }
  WCHAR d[2] = {L'#', L'#'};
  TextCopyN(d, nullptr, 1);
  EXPECT_EQ(d[0], L'#');
}

}  // namespace
