/*
 * Keeps a number in an edit control within a range: SetValue stores the limits and shows the
 * clamped value, and GetValue applies the same limits to whatever text is there later.
 */
#include "wnd/HCEditNumber.h"

#include "base/Decimal.h"
#include "base/HCStringTemp.h"
#include "base/ReadWindowText.h"

void HCEditNumber::SetValue(int32_t value, int32_t min, int32_t max, int maxChars) {
  if (hwnd) SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) | ES_NUMBER);
  if (maxChars > 0) SendMessageW(hwnd, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
  // An inverted range collapses onto max: min 10 with max 5 makes both 5, so every value shows as
  // 5.
  if (min > max) min = max;
  if (value < min) value = min;
  if (value > max) value = max;
  minValue = min;
  maxValue = max;
  SetNumberText(value);
}

int32_t HCEditNumber::GetValue() {
  if (SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0) == 0) return fallback;
  int ok = 0;
  int32_t value = ReadNumber(&ok, 1);
  // The fallback is returned as it stands, even when it lies outside the range.
  if (!ok) return fallback;
  if (value < minValue) return minValue;
  if (value > maxValue) return maxValue;
  return value;
}

void HCEditNumber::SetNumberText(int32_t value) {
  WCHAR text[16];
  wsprintfW(text, L"%d", static_cast<int>(value));
  SetWindowTextW(hwnd, text);
}

int32_t HCEditNumber::ReadNumber(int* ok, int isSigned) {
  HCStringTemp text;
  ReadWindowText(text, hwnd);
  const WCHAR* digits = text.Get() ? text.Get() : L"";
  if (isSigned) return ParseInt32(digits, ok);
  return static_cast<int32_t>(ParseUInt32(digits, ok));
}
