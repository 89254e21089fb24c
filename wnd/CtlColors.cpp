/*
 * Answers a colour request by putting the set colours into the device context and handing out a
 * brush that stays owned here.
 */
#include "wnd/CtlColors.h"

HBRUSH CtlColors::Apply(HDC dc) {
  if (!dc) return nullptr;
  if (textColor != -1) SetTextColor(dc, static_cast<COLORREF>(textColor));
  if (bkColor != -1) SetBkColor(dc, static_cast<COLORREF>(bkColor));
  return brush.Get();
}

void CtlColors::Reset() {
  HCGdiObject<HBRUSH> old(brush.Detach());
  bkColor = -1;
  old.Close();
  textColor = -1;
}
