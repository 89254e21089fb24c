// The input editor's key field: takes the key that goes down and up while it has the
// focus, instead of typed text. Asks for every key, so Tab, Enter, Escape and the
// arrows are captured like any other. A key that went down elsewhere (the Tab that
// moved the focus here, the Alt of an Alt+Tab back) is not taken on its release.
#pragma once
#include <windows.h>

#include <cstdint>

#include "wnd/HCEdit.h"

class HCEditKey : public HCWndChain<HCEditKey, HCEdit> {
 public:
  static const MsgEntry messageTable[];

  HCEditKey() : keyCode(0x30) {}

  // Captures the low byte of `code` and shows its name.
  void SetKeyCode(UINT code);

  BYTE keyCode;

 private:
  LRESULT OnGetDlgCode(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnSwallow(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnKeyUp(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam);

  // Bit k: key k went down while the field had the focus, and is not up yet.
  uint32_t downHere[8] = {};
};
