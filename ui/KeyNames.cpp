/*
 * Names a virtual-key code by trying a constant table of rules in turn, each row carrying the
 * function that both tests the code and writes the text. Exact rows copy a fixed name, range rows
 * build one from the code itself, and a key no row covers falls back to the character the active
 * keyboard layout gives it. Only the low byte of a code counts throughout, and nothing here keeps
 * state between calls.
 */
#include "ui/KeyNames.h"

#include "base/Text.h"
#include "mapping/MappingTable.h"

namespace {

// Read in order; the first rule that writes a name wins. Ends with an empty row.
const KeyNameRule kKeyNameRules[] = {
    {0x00, L"<無し>", MatchExact},
    {0x3930, nullptr, MatchRange},  // digits
    {0x5A41, nullptr, MatchRange},  // letters
    {0x08, L"<バックスペース>", MatchExact},
    {0x09, L"<タブ>", MatchExact},
    {0x0D, L"<リターン>", MatchExact},
    {0x0C, L"<Clear>", MatchExact},
    {0x10, L"<シフト>", MatchExact},
    {0x11, L"<コントロール>", MatchExact},
    {0x12, L"<Alt>", MatchExact},
    {0x15, L"<カナ>", MatchExact},
    {0x19, L"<漢字>", MatchExact},
    {0x1B, L"<エスケープ>", MatchExact},
    {0x20, L"<スペース>", MatchExact},
    {0x21, L"<.>", MatchExact},
    {0x22, L"<Next>", MatchExact},
    {0x23, L"<End>", MatchExact},
    {0x24, L"<Home>", MatchExact},
    {0x25, L"<Left>", MatchExact},
    {0x26, L"<Up>", MatchExact},
    {0x27, L"<Right>", MatchExact},
    {0x28, L"<Down>", MatchExact},
    {0x29, L"<Select>", MatchExact},
    {0x2A, L"<Print>", MatchExact},
    {0x2B, L"<Execute>", MatchExact},
    {0x2C, L"<SnapShot>", MatchExact},
    {0x2D, L"<Insert>", MatchExact},
    {0x2E, L"<Delete>", MatchExact},
    {0x2F, L"<Help>", MatchExact},
    {0x5B, L"<Winキー左>", MatchExact},
    {0x5C, L"<Winキー右>", MatchExact},
    {0x5D, L"<APPS>", MatchExact},
    {0x60, L"0(Tenkey)", MatchExact},
    {0x61, L"1(Tenkey)", MatchExact},
    {0x62, L"2(Tenkey)", MatchExact},
    {0x63, L"3(Tenkey)", MatchExact},
    {0x64, L"4(Tenkey)", MatchExact},
    {0x65, L"5(Tenkey)", MatchExact},
    {0x66, L"6(Tenkey)", MatchExact},
    {0x67, L"7(Tenkey)", MatchExact},
    {0x68, L"8(Tenkey)", MatchExact},
    {0x69, L"9(Tenkey)", MatchExact},
    {0x6A, L"<'*'>", MatchExact},
    {0x6B, L"<'+'>", MatchExact},
    {0x6C, L"<'='>", MatchExact},
    {0x6D, L"<'-'>", MatchExact},
    {0x6E, L"<'.'>", MatchExact},
    {0x6F, L"<'/'>", MatchExact},
    {0x70, L"<F1>", MatchExact},
    {0x71, L"<F2>", MatchExact},
    {0x72, L"<F3>", MatchExact},
    {0x73, L"<F4>", MatchExact},
    {0x74, L"<F5>", MatchExact},
    {0x75, L"<F6>", MatchExact},
    {0x76, L"<F7>", MatchExact},
    {0x77, L"<F8>", MatchExact},
    {0x78, L"<F9>", MatchExact},
    {0x79, L"<F10>", MatchExact},
    {0x7A, L"<F11>", MatchExact},
    {0x7B, L"<F12>", MatchExact},
    {0x7C, L"<F13>", MatchExact},
    {0x7D, L"<F14>", MatchExact},
    {0x7E, L"<F15>", MatchExact},
    {0x7F, L"<F16>", MatchExact},
    {0x80, L"<F17>", MatchExact},
    {0x81, L"<F18>", MatchExact},
    {0x82, L"<F19>", MatchExact},
    {0x83, L"<F20>", MatchExact},
    {0x84, L"<F21>", MatchExact},
    {0x85, L"<F22>", MatchExact},
    {0x86, L"<F23>", MatchExact},
    {0x87, L"<F24>", MatchExact},
    {0x90, L"<NumLock>", MatchExact},
    {0x91, L"<Scroll>", MatchExact},
    {0xA0, L"<左シフト>", MatchExact},
    {0xA1, L"<右シフト>", MatchExact},
    {0xA2, L"<左コントロール>", MatchExact},
    {0xA3, L"<右コントロール>", MatchExact},
    {0xA4, L"<左メニュー>", MatchExact},
    {0xA5, L"<右メニュー>", MatchExact},
    {0, nullptr, nullptr},
};

// Writes "<'c'>" for the character c.
int WriteCharName(WCHAR c, WCHAR* buffer, int count) {
  // The quoted form takes five characters and a terminator, so eight leave room; a longer format
  // needs a larger array.
  WCHAR text[8];
  wsprintfW(text, L"<'%c'>", c);
  TextCopyN(buffer, text, count);
  return 1;
}

}  // namespace

// The table is constant and lives as long as the program, so callers neither free nor copy it.
// Walk it until `match` is null, not until `code` is 0: the first row also has code 0.
const KeyNameRule* KeyNameRules() { return kKeyNameRules; }

int MatchExact(const KeyNameRule& rule, UINT code, WCHAR* buffer, int count) {
  if ((code & kKeyCodeMask) != (rule.code & kKeyCodeMask)) return 0;
  TextCopyN(buffer, rule.text, count);
  return 1;
}

int MatchRange(const KeyNameRule& rule, UINT code, WCHAR* buffer, int count) {
  // The row's code packs both ends: 0x3930 gives low 0x30 and high 0x39. Code 0x35 lies between
  // them and becomes "<'5'>", since digit and letter key codes equal their ASCII characters.
  unsigned c = code & kKeyCodeMask, low = rule.code & kKeyCodeMask, high = (rule.code >> 8) & kKeyCodeMask;
  if (c < low || c > high) return 0;
  return WriteCharName(static_cast<WCHAR>(c), buffer, count);
}

int GetVirtualKeyName(UINT code, WCHAR* buffer, int count) {
  // The rows cover separate codes, so a new row overlapping an existing one must stand before it
  // to take effect. Code 0 matches the first row and so succeeds with that row's text.
  for (const KeyNameRule* rule = kKeyNameRules; rule->match; ++rule)
    if (rule->match(*rule, code, buffer, count)) return 1;
  // No rule: the active keyboard layout's character for the key, if it has one.
  UINT mapped = MapVirtualKeyW(code & kKeyCodeMask, MAPVK_VK_TO_CHAR);
  if (!mapped) return 0;
  // Windows flags a dead key in the top bit of the result; the mask drops it, so 0x80000060 is
  // shown as the plain character 0x60.
  return WriteCharName(static_cast<WCHAR>(mapped & 0xFFFF), buffer, count);
}
