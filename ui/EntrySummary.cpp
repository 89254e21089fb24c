#include "ui/EntrySummary.h"

#include "base/Text.h"
#include "ui/ActionNames.h"
#include "ui/KeyNames.h"

namespace {

const WCHAR* const kStickLabels[4] = {L"←", L"→", L"↑", L"↓"};
// Inputs 32 to 43: the hat, then each further axis below and above its rest.
const int kFirstNamedInput = 32;
const WCHAR* const kNamedInputs[kInputCount - kFirstNamedInput] = {
    L"十字キー←", L"十字キー→", L"十字キー↑", L"十字キー↓", L"Z軸-",   L"Z軸+",
    L"X回転-",    L"X回転+",    L"Y回転-",    L"Y回転+",    L"Z回転-", L"Z回転+",
};

// Both bounds count: the value is signed, and a negative one would read before the start of
// kActionTypeTexts.
bool KnownType(int32_t type) { return type >= 0 && type < ACT_COUNT; }
bool KnownMode(int32_t mode) { return mode >= 0 && mode < MODE_COUNT; }

}  // namespace

void FormatActionSummary(const MappingEntry& entry, WCHAR (&out)[kSummaryLength]) {
  // A value a damaged file brought has no text of its own: say so, with the value.
  if (!KnownType(entry.type)) {
    wsprintfW(out, L"無効な動作(%d)", entry.type);
    return;
  }
  const WCHAR* text = kActionTypeTexts[entry.type];
  switch (entry.type) {
    case ACT_KEY: {
      WCHAR name[kKeyNameLength];
      FormatKeyName(static_cast<UINT>(entry.keyCode), name);
      wsprintfW(out, L"%s %s", text, name);
      break;
    }
    case ACT_CURSOR_LEFT:
    case ACT_CURSOR_RIGHT:
    case ACT_CURSOR_UP:
    case ACT_CURSOR_DOWN:
      wsprintfW(out, L"%s 移動:%d", text, entry.moveAmount);
      break;
    case ACT_CURSOR_POS:
    case ACT_SCREEN_CENTRE:
    case ACT_WINDOW_CENTRE:
      wsprintfW(out, L"%s X:%d Y:%d", text, entry.posX, entry.posY);
      break;
    default:
      TextCopyN(out, text, kSummaryLength - 1);
      break;
  }
}

void FormatModeSummary(const MappingEntry& entry, WCHAR (&out)[kSummaryLength]) {
  if (!KnownMode(entry.mode))
    wsprintfW(out, L"無効なモード(%d)", entry.mode);
  else if (entry.mode == MODE_AUTORELEASE || entry.mode == MODE_AUTOREPEAT)
    wsprintfW(out, L"%s 押:%u 離:%u", kTimingModeTexts[entry.mode], entry.pressTime, entry.releaseTime);
  else
    TextCopyN(out, kTimingModeTexts[entry.mode], kSummaryLength - 1);
}

void FormatKeyName(UINT code, WCHAR (&out)[kKeyNameLength]) {
  if (!GetVirtualKeyName(code & kKeyCodeMask, out, kKeyNameLength - 1)) wsprintfW(out, L"<0x%02X>", code & kKeyCodeMask);
}

void FormatInputLabel(int input, WCHAR (&out)[kLabelLength]) {
  if (input >= 0 && input < 4)
    TextCopy(out, kStickLabels[input]);
  else if (input >= kFirstNamedInput && input < kInputCount)
    TextCopy(out, kNamedInputs[input - kFirstNamedInput]);
  else
    wsprintfW(out, L"ボタン%02d", input - 4);
}

void FormatEditorTitle(int input, WCHAR (&out)[kTitleLength]) {
  if (input >= 0 && input < 4)
    wsprintfW(out, L"入力(%s)", kStickLabels[input]);
  else if (input >= kFirstNamedInput && input < kInputCount)
    wsprintfW(out, L"入力(%s)", kNamedInputs[input - kFirstNamedInput]);
  else
    wsprintfW(out, L"入力(ボタン%d)", input - 4);
}
