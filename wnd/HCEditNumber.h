// A digits-only edit control holding a signed 32-bit value within a range.
#pragma once
#include <cstdint>

#include "wnd/HCEdit.h"

class HCEditNumber : public HCEdit {
 public:
  // Makes the control digits-only (when bound), limits it to maxChars characters
  // (when above 0), stores the range (min lowered to max when above it) and shows the
  // value clamped to it.
  void SetValue(int32_t value, int32_t min, int32_t max, int maxChars);
  // The control's value clamped to the range; `fallback` for an empty control or a
  // text that is not a signed 32-bit decimal.
  int32_t GetValue();
  void SetNumberText(int32_t value);
  // The control's text parsed as a signed (or unsigned, taken as signed) decimal.
  int32_t ReadNumber(int* ok, int isSigned);

  int32_t fallback = 0;
  int32_t minValue = 0;
  int32_t maxValue = 0;
};
