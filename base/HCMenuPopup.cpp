#include "base/HCMenuPopup.h"

#include "base/TrackMenu.h"

HCMenuPopup::~HCMenuPopup() {
  if (menu) DestroyMenu(menu);
}

int HCMenuPopup::Load(HINSTANCE instance, LPCWSTR name, int position) {
  HMENU loaded = LoadMenuW(instance, name);
  if (!loaded) return 0;
  HMENU sub = GetSubMenu(loaded, position);
  if (!sub) {
    DestroyMenu(loaded);
    return 0;
  }
  HMENU old = menu;
  menu = nullptr;
  subMenu = nullptr;
  if (old) DestroyMenu(old);
  subMenu = sub;
  menu = loaded;
  return 1;
}

BOOL HCMenuPopup::Show(HINSTANCE instance, LPCWSTR name, int position, UINT flags, HWND owner, const RECT* rect) {
  if (!Load(instance, name, position)) return 0;
  return TrackMenuAtCursor(subMenu, flags | TPM_RIGHTBUTTON, owner, rect);
}
