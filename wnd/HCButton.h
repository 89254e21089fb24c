// A button bound to its object; the dialogs send it its control messages.
#pragma once
#include "wnd/HCWnd.h"

class HCButton : public HCWnd {
 public:
  HCButton() : HCWnd(0) {}
};
