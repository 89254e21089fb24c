// The configuration dialog's row texts: the action and mode summaries of an entry,
// and the row labels, as exact texts, for every type and mode and for the values a
// damaged file may bring.
#include "ui/EntrySummary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

MappingEntry Entry(int32_t type, int32_t mode = 0) {
  MappingEntry entry;
  std::memset(&entry, 0, sizeof entry);
  entry.type = type;
  entry.mode = mode;
  entry.keyCode = 0x25;  // VK_LEFT
  entry.moveAmount = 10;
  entry.posX = 100;
  entry.posY = -200;
  entry.pressTime = 1000;
  entry.releaseTime = 300;
  return entry;
}

std::wstring Action(const MappingEntry& entry) {
  WCHAR out[kSummaryLength];
  for (WCHAR& c : out) c = L'#';
  FormatActionSummary(entry, out);
  return out;
}

std::wstring Mode(const MappingEntry& entry) {
  WCHAR out[kSummaryLength];
  for (WCHAR& c : out) c = L'#';
  FormatModeSummary(entry, out);
  return out;
}

TEST(EntrySummary, EveryActionType) {
  const WCHAR* const expected[] = {
      L"動作無し",
      L"キーボード <Left>",
      L"マウス左ボタン",
      L"マウス右ボタン",
      L"マウス中央ボタン",
      L"マウスホイール上",
      L"マウスホイール下",
      L"カーソル左移動 移動:10",
      L"カーソル右移動 移動:10",
      L"カーソル上移動 移動:10",
      L"カーソル下移動 移動:10",
      L"カーソル移動加算",
      L"カーソル移動減算",
      L"カーソル位置 X:100 Y:-200",
      L"スクリーン中央 X:100 Y:-200",
      L"ウィンドウ中央 X:100 Y:-200",
  };
  for (int type = 0; type < 16; ++type) EXPECT_EQ(Action(Entry(type)), expected[type]) << type;
}

TEST(EntrySummary, KeyboardEntriesNameTheLowByteOrNothing) {
  struct Case {
    int32_t keyCode;
    const WCHAR* expected;
  };
  const Case cases[] = {
      {0x141, L"キーボード <'A'>"},
      {static_cast<int32_t>(0xFFFFFF0Du), L"キーボード <リターン>"},
      {0xA3, L"キーボード <右コントロール>"},
      {0x14, L"キーボード "},  // Caps Lock has no name
  };
  for (const Case& c : cases) {
    MappingEntry entry = Entry(1);
    entry.keyCode = c.keyCode;
    EXPECT_EQ(Action(entry), c.expected) << std::hex << c.keyCode;
  }
}

// The name tables hold 16 types and 3 modes; nothing past them is read.
TEST(EntrySummary, ValuesOutsideTheTablesHaveNoName) {
  for (int32_t type : {-1, 16, 17, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u)})
    EXPECT_EQ(Action(Entry(type)), L"?") << type;
  for (int32_t mode : {-1, 3, 0x7FFFFFFF}) EXPECT_EQ(Mode(Entry(1, mode)), L"?") << mode;
}

TEST(EntrySummary, EveryTimingMode) {
  EXPECT_EQ(Mode(Entry(1, 0)), L"無し");
  EXPECT_EQ(Mode(Entry(1, 1)), L"自動離 押:1000 離:300");
  EXPECT_EQ(Mode(Entry(1, 2)), L"自動離押 押:1000 離:300");
  MappingEntry odd = Entry(1, 1);
  odd.pressTime = -1;  // from a file: shown as the unsigned value it is read as
  EXPECT_EQ(Mode(odd), L"自動離 押:4294967295 離:300");
}

TEST(EntrySummary, RowLabels) {
  const WCHAR* const expected[20] = {
      L"←",       L"→",       L"↑",       L"↓",       L"ボタン00", L"ボタン01", L"ボタン02",
      L"ボタン03", L"ボタン04", L"ボタン05", L"ボタン06", L"ボタン07", L"ボタン08", L"ボタン09",
      L"ボタン10", L"ボタン11", L"ボタン12", L"ボタン13", L"ボタン14", L"ボタン15",
  };
  for (int input = 0; input < 20; ++input) {
    WCHAR out[16];
    FormatInputLabel(input, out);
    EXPECT_EQ(std::wstring(out), expected[input]) << input;
  }
}

}  // namespace
