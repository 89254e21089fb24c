/*
 * Picks alignment by screen half: at 1920 pixels wide, x = 961 sets TPM_RIGHTALIGN and x = 960
 * does not.
 */
#include "base/TrackMenu.h"

UINT MenuAlignFlags(POINT point) {
  UINT flags = 0;
  if (point.x > GetSystemMetrics(SM_CXSCREEN) / 2) flags |= TPM_RIGHTALIGN;
  if (point.y > GetSystemMetrics(SM_CYSCREEN) / 2) flags |= TPM_BOTTOMALIGN;
  return flags;
}
