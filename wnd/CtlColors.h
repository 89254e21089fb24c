// The colours an edit or static control answers a colour request with.
#pragma once
#include <windows.h>

#include "base/HCGdiObject.h"

class CtlColors {
 public:
  CtlColors() {}
  ~CtlColors() { Reset(); }
  CtlColors(const CtlColors&) = delete;
  CtlColors& operator=(const CtlColors&) = delete;

  // The brush for a colour request, with the text and background colours set in
  // `dc` where they are set here; null for a null dc or when there is no brush.
  HBRUSH Apply(HDC dc);
  // Deletes the brush and marks every field unset.
  void Reset();

  HCGdiObject<HBRUSH> brush;
  LONG bkColor = -1;       // -1 = unset
  LONG textColor = -1;     // -1 = unset
};
