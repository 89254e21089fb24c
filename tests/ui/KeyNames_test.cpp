/*
 * Compares the text GetVirtualKeyName writes with literal names, checks the rule table behind it
 * for its size and for overlaps, and checks the texts taken from the keyboard layout for codes
 * that no rule covers. Name folds the return value and the buffer into one string, so a code
 * without a name reads as "(none)". The layout test calls the function directly, because it must
 * also see that a refused code leaves the buffer untouched.
 */
#include "ui/KeyNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The buffer is prefilled with '#' and closed with a zero in its last slot, so a name written
// without its terminator comes back with trailing '#' instead of running past the array. count is
// the number of characters allowed before the terminator, so it must stay at 31 or less here.
std::wstring Name(UINT code, int count = 23) {
  WCHAR buffer[32];
  for (WCHAR& c : buffer) c = L'#';
  buffer[31] = 0;
  int result = GetVirtualKeyName(code, buffer, count);
  if (!result) return L"(none)";
  EXPECT_EQ(result, 1) << std::hex << code;  // named: 1, by a rule as by the layout
  return buffer;
}

TEST(KeyNames, NamedByTheRules) {
  struct Case {
    UINT code;
    const WCHAR* name;
  };
  // Codes with higher bits set must read like their low byte: 0x100 as 0x00, 0x141 as 0x41 and
  // 0xFFFFFF25 as 0x25.
  const Case cases[] = {
      {0x00, L"<無し>"},         {0x100, L"<無し>"},        {0x30, L"<'0'>"},
      {0x39, L"<'9'>"},         {0x37, L"<'7'>"},         {0x41, L"<'A'>"},
      {0x5A, L"<'Z'>"},         {0x141, L"<'A'>"},        {0x08, L"<バックスペース>"},
      {0x0D, L"<リターン>"},     {0x12, L"<Alt>"},         {0x15, L"<カナ>"},
      {0x19, L"<漢字>"},         {0x20, L"<スペース>"},     {0x21, L"<.>"},
      {0x22, L"<Next>"},        {0x25, L"<Left>"},        {0x28, L"<Down>"},
      {0x2C, L"<SnapShot>"},    {0x2F, L"<Help>"},        {0x5B, L"<Winキー左>"},
      {0x5D, L"<APPS>"},        {0x60, L"0(Tenkey)"},     {0x69, L"9(Tenkey)"},
      {0x6A, L"<'*'>"},         {0x6C, L"<'='>"},         {0x6F, L"<'/'>"},
      {0x70, L"<F1>"},          {0x79, L"<F10>"},         {0x87, L"<F24>"},
      {0x90, L"<NumLock>"},     {0x91, L"<Scroll>"},      {0xA0, L"<左シフト>"},
      {0xA3, L"<右コントロール>"}, {0xA5, L"<右メニュー>"}, {0xFFFFFF25, L"<Left>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Name(c.code), c.name) << std::hex << c.code;
}

// Every rule by its own literal text, for the code as stored and with the bits above
// the low byte set: a swapped or dropped row, or a rule that looks past the low byte,
// gives another name.
TEST(KeyNames, EveryRuleGivesItsText) {
  struct Case {
    UINT code;
    const WCHAR* name;
  };
  const Case exact[] = {
      {0x00, L"<無し>"},       {0x08, L"<バックスペース>"}, {0x09, L"<タブ>"},        {0x0D, L"<リターン>"},
      {0x0C, L"<Clear>"},      {0x10, L"<シフト>"},       {0x11, L"<コントロール>"}, {0x12, L"<Alt>"},
      {0x15, L"<カナ>"},        {0x19, L"<漢字>"},         {0x1B, L"<エスケープ>"},   {0x20, L"<スペース>"},
      {0x21, L"<.>"},          {0x22, L"<Next>"},        {0x23, L"<End>"},         {0x24, L"<Home>"},
      {0x25, L"<Left>"},       {0x26, L"<Up>"},          {0x27, L"<Right>"},       {0x28, L"<Down>"},
      {0x29, L"<Select>"},     {0x2A, L"<Print>"},       {0x2B, L"<Execute>"},     {0x2C, L"<SnapShot>"},
      {0x2D, L"<Insert>"},     {0x2E, L"<Delete>"},      {0x2F, L"<Help>"},        {0x5B, L"<Winキー左>"},
      {0x5C, L"<Winキー右>"},  {0x5D, L"<APPS>"},        {0x60, L"0(Tenkey)"},     {0x61, L"1(Tenkey)"},
      {0x62, L"2(Tenkey)"},    {0x63, L"3(Tenkey)"},     {0x64, L"4(Tenkey)"},     {0x65, L"5(Tenkey)"},
      {0x66, L"6(Tenkey)"},    {0x67, L"7(Tenkey)"},     {0x68, L"8(Tenkey)"},     {0x69, L"9(Tenkey)"},
      {0x6A, L"<'*'>"},        {0x6B, L"<'+'>"},         {0x6C, L"<'='>"},         {0x6D, L"<'-'>"},
      {0x6E, L"<'.'>"},        {0x6F, L"<'/'>"},         {0x70, L"<F1>"},          {0x71, L"<F2>"},
      {0x72, L"<F3>"},         {0x73, L"<F4>"},          {0x74, L"<F5>"},          {0x75, L"<F6>"},
      {0x76, L"<F7>"},         {0x77, L"<F8>"},          {0x78, L"<F9>"},          {0x79, L"<F10>"},
      {0x7A, L"<F11>"},        {0x7B, L"<F12>"},         {0x7C, L"<F13>"},         {0x7D, L"<F14>"},
      {0x7E, L"<F15>"},        {0x7F, L"<F16>"},         {0x80, L"<F17>"},         {0x81, L"<F18>"},
      {0x82, L"<F19>"},        {0x83, L"<F20>"},         {0x84, L"<F21>"},         {0x85, L"<F22>"},
      {0x86, L"<F23>"},        {0x87, L"<F24>"},         {0x90, L"<NumLock>"},     {0x91, L"<Scroll>"},
      {0xA0, L"<左シフト>"},    {0xA1, L"<右シフト>"},     {0xA2, L"<左コントロール>"}, {0xA3, L"<右コントロール>"},
      {0xA4, L"<左メニュー>"},  {0xA5, L"<右メニュー>"},
  };
  // These 78 single codes, with the digit range and the letter range below, make up the 80 rules
  // counted in the table test. A new single-code rule needs a row here and both numbers raised.
  EXPECT_EQ(sizeof exact / sizeof exact[0], 78u);
  for (const Case& c : exact) {
    for (UINT high : {0x000u, 0x100u, 0xFFFFFF00u}) EXPECT_EQ(Name(high | c.code), c.name) << std::hex << c.code;
  }
  // The two ranges build their text from the key's own character.
  for (const WCHAR* range : {L"0123456789", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ"}) {
    for (const WCHAR* k = range; *k; ++k) {
      // Digit and capital-letter key codes equal their character codes, so *k serves as input and
      // as expected text: '7' is 0x37 and must give <'7'>.
      const WCHAR expected[] = {L'<', L'\'', *k, L'\'', L'>', 0};
      for (UINT high : {0x000u, 0x100u, 0xFFFFFF00u})
        EXPECT_EQ(Name(high | static_cast<UINT>(*k)), expected) << std::hex << *k;
    }
  }
}

TEST(KeyNames, TableHasEightyRulesNoneOverlapping) {
  const KeyNameRule* rules = KeyNameRules();
  int count = 0;
  bool covered[256] = {};
  for (const KeyNameRule* r = rules; r->match; ++r, ++count) {
    // A MatchRange rule packs its bounds into code, the first key in bits 0 to 7 and the last in
    // bits 8 to 15, so 0x3930 would span 0x30 to 0x39. Other rules cover just their low byte.
    // Masking both bounds keeps c inside covered.
    unsigned low = r->code & 0xFF, high = r->match == MatchRange ? (r->code >> 8) & 0xFF : low;
    for (unsigned c = low; c <= high; ++c) {
      EXPECT_FALSE(covered[c]) << std::hex << c;
      covered[c] = true;
    }
  }
  EXPECT_EQ(count, 80);
}

TEST(KeyNames, FallsBackToTheLayoutsCharacter) {
  // Just outside the ranges and past F24: named by the active layout, or not at all.
  for (UINT code : {0x3Au, 0x40u, 0x88u, 0xBAu, 0xBBu, 0xBFu, 0xC0u, 0xDEu, 0x14u, 0x01u, 0x02u}) {
    UINT ch = MapVirtualKeyW(code, MAPVK_VK_TO_CHAR);
    WCHAR buffer[24];
    for (WCHAR& c : buffer) c = L'#';
    int result = GetVirtualKeyName(code, buffer, 23);
    if (ch == 0) {
      EXPECT_EQ(result, 0) << std::hex << code;
      for (WCHAR c : buffer) EXPECT_EQ(c, L'#');  // not even a terminator
    } else {
      ASSERT_EQ(result, 1) << std::hex << code;
      // MapVirtualKeyW sets the top bit for a dead key, so the mask keeps the character alone:
      // 0x80000060 becomes 0x60, a backquote.
      WCHAR expected[] = {L'<', L'\'', static_cast<WCHAR>(ch & 0xFFFF), L'\'', L'>', 0};
      EXPECT_EQ(std::wstring(buffer), expected);
    }
  }
}

TEST(KeyNames, OemSemicolonHasALayoutName) {
  // Every Latin layout maps VK_OEM_1 to some character.
  EXPECT_NE(Name(0xBA), L"(none)");
}

TEST(KeyNames, CapsLockAndMouseButtonsHaveNone) {
  for (UINT code : {0x14u, 0x01u, 0x02u}) EXPECT_EQ(Name(code), L"(none)") << code;
}

// The count limits the characters, and the terminator comes after them: "<F10>" cut at 3 is "<F1".
// A count of 0 still reports success, since Name gives the empty string there and not "(none)".
TEST(KeyNames, CutAfterCount) {
  EXPECT_EQ(Name(0x79, 3), L"<F1");
  EXPECT_EQ(Name(0x41, 2), L"<'");
  EXPECT_EQ(Name(0x60, 1), L"0");
  EXPECT_EQ(Name(0x25, 0), L"");
}

}  // namespace
