#include "wnd/CtlColors.h"

HBRUSH CtlColors::Apply(HDC dc) {
  if (!dc) return nullptr;
  if (textColor != -1) SetTextColor(dc, static_cast<COLORREF>(textColor));
  if (bkColor != -1) SetBkColor(dc, static_cast<COLORREF>(bkColor));
  return brush;
}

void CtlColors::Reset() {
  HBRUSH old = brush;
  bkColor = -1;
  brush = nullptr;
  if (old) DeleteObject(old);
  textColor = -1;
}
