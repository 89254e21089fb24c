// A combo box bound to its object; the dialogs send it its control messages.
#pragma once
#include "wnd/HCWnd.h"

class HCComboBox : public HCWnd {
 public:
  HCComboBox() : HCWnd(0) {}
};
