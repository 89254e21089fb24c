// A popup menu from a module's resources: one submenu of a loaded menu, shown at the
// cursor. The loaded menu belongs to the object.
#pragma once
#include <windows.h>

#include "base/HCMenu.h"

class HCMenuPopup {
 public:
  HCMenuPopup() {}
  virtual ~HCMenuPopup();
  HCMenuPopup(const HCMenuPopup&) = delete;
  HCMenuPopup& operator=(const HCMenuPopup&) = delete;

  // Loads menu `name` and takes its submenu at `position`; 0 leaves the object as it was.
  int Load(HINSTANCE instance, LPCWSTR name, int position);
  // Loads and shows the submenu at the cursor; 0 when it cannot be loaded, else
  // TrackPopupMenu's result (with TPM_RETURNCMD: the chosen command, 0 if dismissed).
  BOOL Show(HINSTANCE instance, LPCWSTR name, int position, UINT flags, HWND owner, const RECT* rect);

  HCMenu menu;
  HMENU subMenu = nullptr;  // part of menu
};
