// The icon shown while the unit is paused: a greyed, lighter copy of the unit's own.
#pragma once
#include <windows.h>

#include "base/HCOwner.h"

struct IconTraits {
  typedef HICON Type;
  static HICON None() { return nullptr; }
  static void Close(HICON icon) { DestroyIcon(icon); }
};
typedef HCOwner<IconTraits> HCIcon;

// A new icon of the same size and mask, its colours turned to light greys; null when
// the icon cannot be read.
HICON GreyedCopy(HICON icon);
