// A static control that can answer colour requests.
#pragma once
#include "wnd/CtlColors.h"
#include "wnd/HCWnd.h"

class HCStatic : public HCWnd {
 public:
  HCStatic() : HCWnd(0) {}

  HBRUSH OnCtlColor(HDC dc) override { return colors.Apply(dc); }

  CtlColors colors;
};
