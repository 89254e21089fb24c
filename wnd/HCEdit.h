// An edit control that selects its whole text when it gains the focus.
#pragma once
#include "wnd/CtlColors.h"
#include "wnd/HCWnd.h"

class HCEdit : public HCWndChain<HCEdit, HCWnd> {
 public:
  static const MsgEntry messageTable[];

  HCEdit() : HCWndChain(0) {}

  HBRUSH OnCtlColor(HDC dc) override { return colors.Apply(dc); }

  CtlColors colors;

 private:
  LRESULT OnMsgSetFocus(UINT message, WPARAM wParam, LPARAM lParam);
};
