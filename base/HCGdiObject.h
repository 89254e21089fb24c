// An owned GDI object (a brush, say), deleted with DeleteObject.
#pragma once
#include <windows.h>

#include "base/HCOwner.h"

template <class T>
struct GdiObjectTraits {
  typedef T Type;
  static T None() { return nullptr; }
  static void Close(T object) { DeleteObject(object); }
};

template <class T>
using HCGdiObject = HCOwner<GdiObjectTraits<T>>;
