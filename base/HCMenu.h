// An owned menu, destroyed with DestroyMenu (its submenus with it).
#pragma once
#include <windows.h>

#include "base/HCOwner.h"

struct MenuTraits {
  typedef HMENU Type;
  static HMENU None() { return nullptr; }
  static void Close(HMENU menu) { DestroyMenu(menu); }
};

typedef HCOwner<MenuTraits> HCMenu;
