// The stick settings dialog (template 303), opened from the configuration dialog: per
// pair of axes what it does (its four direction inputs, the cursor or the wheel), its
// dead zone, curve, speeds and vertical turn, with a live view of where the stick
// points. It edits the caller's copy of the three settings, taken back on IDOK only.
#pragma once
#include <windows.h>

#include <cstdint>

#include "input/HCJoystick.h"
#include "wnd/HCButton.h"
#include "wnd/HCComboBox.h"
#include "wnd/HCDialog.h"
#include "wnd/HCEditNumber.h"

class HCDlgSticks : public HCWndChain<HCDlgSticks, HCDialog> {
 public:
  static const MsgEntry messageTable[];

  // `sticks`: kStickCount settings, edited in place by OK. `joystick` gives the pad's
  // inputs (which pairs it has) and each pair's latest deflection for the view.
  HCDlgSticks(StickSettings* sticks, HCJoystick* joystick) : sticks(sticks), joystick(joystick) {}

  int TemplateId() override;
  void OnInitDialog() override;
  void OnDestroy() override;
  // Every field of every pair into the settings, within its limits; a list showing
  // nothing, and a dead zone left at the percent it showed, keep what was stored.
  int OnOK() override;

  // Enables the fields pair `pair`'s chosen mode uses.
  void UpdateEnabled(int pair);
  // Whether the connected pad has pair `pair`'s axes, from its inputs.
  static bool PairPresent(uint64_t available, int pair);

  struct PairFields {
    HCComboBox mode;
    HCEditNumber deadZone;  // percent
    HCEditNumber cursorSpeed;
    HCEditNumber wheelSpeed;
    HCComboBox curve;
    HCButton invert;
  };
  PairFields fields[kStickCount];
  StickSettings* sticks;
  HCJoystick* joystick;
  int32_t shownPercent[kStickCount] = {};  // the dead zone as the field first showed it
  // What each view last drew: the deflection (when `viewHasDot`) and the dead zone, 0..1.
  StickDeflection viewDeflection[kStickCount] = {};
  bool viewHasDot[kStickCount] = {};
  double viewDeadZone[kStickCount] = {};

 private:
  // The view's dead zone: the field's, where the mode uses one; none otherwise.
  double ShownDeadZone(int pair);
  void DrawView(int pair, const DRAWITEMSTRUCT& item);
  LRESULT OnModeChanged(UINT id, UINT code, HWND control);
  LRESULT OnDeadZoneChanged(UINT id, UINT code, HWND control);
  LRESULT OnTimer(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnDrawItem(UINT message, WPARAM wParam, LPARAM lParam);
};
