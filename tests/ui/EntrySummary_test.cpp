// The texts the configuration dialog and the input editor show for an entry and its input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/MappingEntries.h"
#include "ui/EntrySummary.h"

namespace {

// Checks the exact Japanese texts for a mapping entry's action and mode, for key names, and for an
// input's label and title. Entries start from PlainEntry's defaults, a test changes the fields it
// is about, and the Action and Mode helpers run the formatter on a local buffer and return the
// text as a string. Values outside the known types and modes must give a text with the number in
// it.
MappingEntry Entry(int type, int mode) {
  MappingEntry e = PlainEntry(type);
  e.mode = mode;
  return e;
}

std::wstring Action(const MappingEntry& e) {
  WCHAR out[kSummaryLength];
  // Every WCHAR starts as 0x5555, so a formatter that writes nothing cannot pass for one that
  // wrote an empty text.
  std::memset(out, 0x55, sizeof out);
  FormatActionSummary(e, out);
  return out;
}

std::wstring Mode(const MappingEntry& e) {
  WCHAR out[kSummaryLength];
  std::memset(out, 0x55, sizeof out);
  FormatModeSummary(e, out);
  return out;
}

TEST(EntrySummary, ActionSummariesByType) {
  struct Case {
    MappingEntry entry;
    const wchar_t* text;
  };
  MappingEntry left = Entry(ACT_KEY, 0);
  left.keyCode = 0x25;  // VK_LEFT
  MappingEntry f1 = Entry(ACT_KEY, 0);
  f1.keyCode = 0x12345670;  // VK_F1 in the low byte; the rest is not a key
  MappingEntry capsLock = Entry(ACT_KEY, 0);
  capsLock.keyCode = 0x14;  // no rule and no layout character names it
  // The amount is left at PlainEntry's default, which the expected text shows as 10.
  MappingEntry move = Entry(ACT_CURSOR_LEFT, 0);
  MappingEntry down = Entry(ACT_CURSOR_DOWN, 0);
  down.moveAmount = -3;
  MappingEntry pos = Entry(ACT_CURSOR_POS, 0);
  pos.posX = 100;
  pos.posY = 200;
  MappingEntry centre = Entry(ACT_WINDOW_CENTRE, 0);
  MappingEntry speed = Entry(ACT_SPEED_UP, 0);
  // Set although the expected text has no number: this type must not show its amount.
  speed.moveAmount = 5;
  const Case cases[] = {
      {left, L"キーボード <Left>"},
      {f1, L"キーボード <F1>"},
      {capsLock, L"キーボード <0x14>"},
      {move, L"カーソル左移動 移動:10"},
      {down, L"カーソル下移動 移動:-3"},
      {pos, L"カーソル位置 X:100 Y:200"},
      {centre, L"ウィンドウ中央 X:0 Y:0"},
      {speed, L"カーソル移動加算"},
      {Entry(ACT_SPEED_DOWN, 0), L"カーソル移動減算"},
      {Entry(ACT_NONE, 0), L"動作無し"},
      {Entry(ACT_MOUSE_MIDDLE, 0), L"マウス中央ボタン"},
      {Entry(ACT_WHEEL_DOWN, 0), L"マウスホイール下"},
      {Entry(16, 0), L"無効な動作(16)"},
      {Entry(-1, 0), L"無効な動作(-1)"},
      {Entry(0x7FFFFFFF, 0), L"無効な動作(2147483647)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Action(c.entry), c.text);
}

// Every type's own text, with the parameters each shows: a name swapped or read from
// the wrong row of the table is seen.
TEST(EntrySummary, EveryActionTypeByItsText) {
  // Indexed by the numeric action type, so the order here must follow the ACT_ values.
  const wchar_t* const expected[] = {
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
  for (int type = 0; type < 16; ++type) {
    MappingEntry e = Entry(type, 0);
    // Key and position are set for every type, so a text that shows a parameter its type does not
    // use fails. The negative Y also checks the sign.
    e.keyCode = 0x25;  // VK_LEFT
    e.posX = 100;
    e.posY = -200;
    EXPECT_EQ(Action(e), expected[type]) << type;
  }
}

TEST(EntrySummary, ModeSummariesByMode) {
  MappingEntry repeat = Entry(ACT_KEY, 2);
  // Two different times, so that swapping press and release would show.
  repeat.pressTime = 200;
  repeat.releaseTime = 300;
  EXPECT_EQ(Mode(Entry(ACT_KEY, 0)), L"無し");
  EXPECT_EQ(Mode(Entry(ACT_KEY, 1)), L"自動離 押:1000 離:1000");
  EXPECT_EQ(Mode(repeat), L"自動離押 押:200 離:300");
  MappingEntry odd = Entry(ACT_KEY, 1);
  odd.pressTime = -1;  // from a file: shown as the unsigned value it is read as
  EXPECT_EQ(Mode(odd), L"自動離 押:4294967295 離:1000");
  EXPECT_EQ(Mode(Entry(ACT_KEY, 3)), L"無効なモード(3)");
  // The lowest int, written as a subtraction because 2147483648 does not fit in an int.
  EXPECT_EQ(Mode(Entry(ACT_KEY, -2147483647 - 1)), L"無効なモード(-2147483648)");
}

TEST(EntrySummary, KeyNamesCarryTheCodeWhenTheKeyHasNone) {
  WCHAR out[kKeyNameLength];
  FormatKeyName(0x10, out);
  EXPECT_STREQ(out, L"<シフト>");
  // 0x114 & 0xFF is 0x14, the same code as Caps Lock above.
  FormatKeyName(0x114, out);  // only the low byte counts
  EXPECT_STREQ(out, L"<0x14>");
  FormatKeyName(0x01, out);
  EXPECT_STREQ(out, L"<0x01>");
}

TEST(EntrySummary, RowLabelsAndEditorTitles) {
  struct Case {
    int input;
    const wchar_t* label;
    const wchar_t* title;
  };
  const Case cases[] = {
      {0, L"←", L"入力(←)"},                {1, L"→", L"入力(→)"},                {2, L"↑", L"入力(↑)"},
      {3, L"↓", L"入力(↓)"},                {4, L"ボタン00", L"入力(ボタン0)"},   {5, L"ボタン01", L"入力(ボタン1)"},
      {6, L"ボタン02", L"入力(ボタン2)"},   {7, L"ボタン03", L"入力(ボタン3)"},   {8, L"ボタン04", L"入力(ボタン4)"},
      {9, L"ボタン05", L"入力(ボタン5)"},   {10, L"ボタン06", L"入力(ボタン6)"},  {11, L"ボタン07", L"入力(ボタン7)"},
      {12, L"ボタン08", L"入力(ボタン8)"},  {13, L"ボタン09", L"入力(ボタン9)"},  {14, L"ボタン10", L"入力(ボタン10)"},
      {15, L"ボタン11", L"入力(ボタン11)"}, {16, L"ボタン12", L"入力(ボタン12)"}, {17, L"ボタン13", L"入力(ボタン13)"},
      {18, L"ボタン14", L"入力(ボタン14)"}, {19, L"ボタン15", L"入力(ボタン15)"},
      {20, L"ボタン16", L"入力(ボタン16)"}, {31, L"ボタン27", L"入力(ボタン27)"},
      {32, L"十字キー←", L"入力(十字キー←)"}, {33, L"十字キー→", L"入力(十字キー→)"},
      {34, L"十字キー↑", L"入力(十字キー↑)"}, {35, L"十字キー↓", L"入力(十字キー↓)"},
      {36, L"Z軸-", L"入力(Z軸-)"},       {37, L"Z軸+", L"入力(Z軸+)"},
      {38, L"X回転-", L"入力(X回転-)"},   {39, L"X回転+", L"入力(X回転+)"},
      {40, L"Y回転-", L"入力(Y回転-)"},   {41, L"Y回転+", L"入力(Y回転+)"},
      {42, L"Z回転-", L"入力(Z回転-)"},   {43, L"Z回転+", L"入力(Z回転+)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    WCHAR label[kLabelLength];
    WCHAR title[kTitleLength];
    FormatInputLabel(c.input, label);
    FormatEditorTitle(c.input, title);
    EXPECT_STREQ(label, c.label);
    EXPECT_STREQ(title, c.title);
  }
}

}  // namespace
