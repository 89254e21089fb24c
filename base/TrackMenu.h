// Popup menus shown at a screen point, opening towards the middle of the screen.
#pragma once
#include <windows.h>

// TPM_RIGHTALIGN right of the screen's half width, TPM_BOTTOMALIGN below its half
// height; a point on a half line keeps left or top alignment.
UINT MenuAlignFlags(POINT point);
// TrackPopupMenu's result, or 0 for a null menu. An owner is brought to the
// foreground first, so the menu closes when the user clicks elsewhere.
BOOL TrackMenuAt(HMENU menu, UINT flags, POINT point, HWND owner, const RECT* rect);
// As TrackMenuAt at the cursor, or at (0, 0) when the cursor cannot be read.
BOOL TrackMenuAtCursor(HMENU menu, UINT flags, HWND owner, const RECT* rect);
