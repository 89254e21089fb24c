#include "base/Decimal.h"

#include <gtest/gtest.h>

namespace {

TEST(Decimal, IsDecimalWithin) {
  struct Case {
    const WCHAR* text;
    const WCHAR* limit;
    int result;
  };
  const WCHAR fullWidthOne[] = {0xFF11, 0};
  // Length matters as well as value: ten digits with leading zeros pass against a ten-digit limit,
  // eleven do not. The characters "/" and ":" sit just before "0" and just after "9".
  const Case cases[] = {
      {L"4294967295", L"4294967295", 1}, {L"4294967296", L"4294967295", 0}, {L"", L"4294967295", 1},
      {L" 1", L"4294967295", 0},         {L"1 ", L"4294967295", 0},         {L"+1", L"4294967295", 0},
      {L"-1", L"4294967295", 0},         {fullWidthOne, L"9", 0},           {L"00000000001", L"4294967295", 0},
      {L"0000000001", L"4294967295", 1}, {L"99", L"100", 1},                {L"101", L"100", 0},
      {L"100", L"100", 1},               {nullptr, L"1", 0},                {L"", nullptr, 1},
      {L"1", nullptr, 0},                {L"/", L"9", 0},                   {L":", L"9", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDecimalWithin(c.text, c.limit), c.result) << (c.text ? "" : "(null)");
}

TEST(Decimal, IsSignedDecimalWithin) {
  // The second argument bounds positive numbers and the third the size of negative ones, so -6
  // passes where 6 fails.
  EXPECT_EQ(IsSignedDecimalWithin(L"+5", L"5", L"6"), 1);
  EXPECT_EQ(IsSignedDecimalWithin(L"-6", L"5", L"6"), 1);
  EXPECT_EQ(IsSignedDecimalWithin(L"6", L"5", L"6"), 0);
  EXPECT_EQ(IsSignedDecimalWithin(L"-7", L"5", L"6"), 0);
  EXPECT_EQ(IsSignedDecimalWithin(L"+-1", L"5", L"6"), 0);
  EXPECT_EQ(IsSignedDecimalWithin(L"-", L"5", L"6"), 1);
  EXPECT_EQ(IsSignedDecimalWithin(nullptr, L"5", L"6"), 0);
}

TEST(Decimal, ParseInt32) {
  struct Case {
    const WCHAR* text;
    int32_t value;
    int ok;
  };
  const Case cases[] = {
      {L"2147483647", 2147483647, 1},   {L"2147483648", 0, 0},
      {L"-2147483648", INT32_MIN, 1},   {L"-2147483649", 0, 0},
      {L"+12", 12, 1},                  {L"-", 0, 1},
      {L"+", 0, 1},                     {L"", 0, 1},
      {L"12-", 0, 0},                   {L"--1", 0, 0},
      {L"007", 7, 1},                   {L"-0", 0, 1},
      {L"1e3", 0, 0},                   {nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    // Starts at 7, which is neither outcome, so a parser that left the flag unwritten would be
    // noticed.
    int ok = 7;
    EXPECT_EQ(ParseInt32(c.text, &ok), c.value);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(ParseInt32(c.text, nullptr), c.value);
  }
}

TEST(Decimal, ParseUInt32) {
  struct Case {
    const WCHAR* text;
    uint32_t value;
    int ok;
  };
  const Case cases[] = {
      {L"4294967295", 4294967295u, 1}, {L"4294967296", 0, 0}, {L"+1", 0, 0}, {L"-1", 0, 0},
      {L"0", 0, 1},                    {L"", 0, 1},           {L"123", 123, 1}, {nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    int ok = 7;
    EXPECT_EQ(ParseUInt32(c.text, &ok), c.value);
    EXPECT_EQ(ok, c.ok);
  }
}

// The characters an edit field needs for its largest value.
TEST(Decimal, DecimalDigits) {
  const uint32_t values[] = {0, 9, 10, 99, 100, 999, 1000, 9999, 10000, 4294967295u};
  const int digits[] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 10};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(DecimalDigits(values[i]), digits[i]) << values[i];
}

}  // namespace
