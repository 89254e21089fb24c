// An edit control that selects its whole text when it gains the focus.
#pragma once
#include "wnd/CtlColors.h"
#include "wnd/HCWnd.h"

class HCEdit : public HCWnd {
 public:
  HCEdit() : HCWnd(0) {}

  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  HBRUSH OnCtlColor(HDC dc) override { return colors.Apply(dc); }

  CtlColors colors;

 private:
  LRESULT OnMsgSetFocus(UINT message, WPARAM wParam, LPARAM lParam);

  static const MsgEntry messageTable[];
};
