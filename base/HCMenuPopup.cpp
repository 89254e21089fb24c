/*
 * Loads a menu resource and shows one of its submenus at the cursor.
 */
#include "base/HCMenuPopup.h"

#include "base/TrackMenu.h"

HCMenuPopup::~HCMenuPopup() {}

int HCMenuPopup::Load(HINSTANCE instance, LPCWSTR name, int position) {
  HCMenu loaded(LoadMenuW(instance, name));
  if (!loaded) return 0;
  HMENU sub = GetSubMenu(loaded.Get(), position);
  if (!sub) return 0;
  subMenu = nullptr;
  // Attach destroys the previous menu, so it waits until the new submenu is known to exist.
  menu.Attach(loaded.Detach());
  subMenu = sub;
  return 1;
}

BOOL HCMenuPopup::Show(HINSTANCE instance, LPCWSTR name, int position, UINT flags, HWND owner, const RECT* rect) {
  if (!Load(instance, name, position)) return 0;
  return TrackMenuAtCursor(subMenu, flags | TPM_RIGHTBUTTON, owner, rect);
}
