/*
 * Adds alignment flags and a foreground owner to TrackPopupMenu; the cursor variant only supplies
 * the point.
 */
#include "base/TrackMenu.h"

#include "base/Foreground.h"

BOOL TrackMenuAt(HMENU menu, UINT flags, POINT point, HWND owner, const RECT* rect) {
  UINT align = MenuAlignFlags(point);
  if (!menu) return 0;
  if (owner) ForceForeground(owner);
  // TPM_RIGHTBUTTON lets either mouse button choose an item.
  return TrackPopupMenu(menu, flags | align | TPM_RIGHTBUTTON, point.x, point.y, 0, owner, rect);
}

BOOL TrackMenuAtCursor(HMENU menu, UINT flags, HWND owner, const RECT* rect) {
  POINT point = {0, 0};
  GetCursorPos(&point);
  return TrackMenuAt(menu, flags, point, owner, rect);
}
