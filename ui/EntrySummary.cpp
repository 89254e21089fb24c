#include "ui/EntrySummary.h"

#include "base/Text.h"
#include "ui/ActionNames.h"
#include "ui/KeyNames.h"

namespace {

// A value a damaged file brought has no name of its own.
const WCHAR* ActionText(int32_t type) {
  return type >= 0 && type < ACT_COUNT ? kActionTypeTexts[type] : L"?";
}
const WCHAR* ModeText(int32_t mode) { return mode >= 0 && mode < MODE_COUNT ? kTimingModeTexts[mode] : L"?"; }

}  // namespace

void FormatActionSummary(const MappingEntry& entry, WCHAR (&out)[kSummaryLength]) {
  const WCHAR* text = ActionText(entry.type);
  switch (entry.type) {
    case ACT_KEY: {
      WCHAR name[24] = {0};
      GetVirtualKeyName(static_cast<UINT>(entry.keyCode) & 0xFF, name, 23);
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
  if (entry.mode == MODE_AUTORELEASE || entry.mode == MODE_AUTOREPEAT)
    wsprintfW(out, L"%s 押:%u 離:%u", ModeText(entry.mode), entry.pressTime, entry.releaseTime);
  else
    TextCopyN(out, ModeText(entry.mode), kSummaryLength - 1);
}

void FormatInputLabel(int input, WCHAR (&out)[16]) {
  static const WCHAR* const kStick[4] = {L"←", L"→", L"↑", L"↓"};
  if (input >= 0 && input < 4)
    TextCopy(out, kStick[input]);
  else
    wsprintfW(out, L"ボタン%02d", input - 4);
}
