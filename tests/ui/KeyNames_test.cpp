#include "ui/KeyNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Name(UINT code, int count = 23) {
  WCHAR buffer[32];
  for (WCHAR& c : buffer) c = L'#';
  buffer[31] = 0;
  if (!GetVirtualKeyName(code, buffer, count)) return L"(none)";
  return buffer;
}

TEST(KeyNames, NamedByTheRules) {
  struct Case {
    UINT code;
    const WCHAR* name;
  };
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

TEST(KeyNames, TableHasEightyRulesNoneOverlapping) {
  const KeyNameRule* rules = KeyNameRules();
  int count = 0;
  bool covered[256] = {};
  for (const KeyNameRule* r = rules; r->match; ++r, ++count) {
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

TEST(KeyNames, CutAfterCount) {
  EXPECT_EQ(Name(0x79, 3), L"<F1");
  EXPECT_EQ(Name(0x41, 2), L"<'");
  EXPECT_EQ(Name(0x60, 1), L"0");
  EXPECT_EQ(Name(0x25, 0), L"");
}

}  // namespace
