// The stick settings dialog on template 303 from zorvelix.dll, run modally over a
// joystick on the virtual controller: the fields each mode greys, what it shows and
// stores, the pairs the pad lacks, the live view, and the configuration dialog's
// button, OK and Cancel around it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/HCOpenWindows.h"
#include "res/ResourceIds.h"
#include "support/DialogDriver.h"
#include "ui/EditRequest.h"
#include "support/JoystickFixture.h"
#include "support/UiFixture.h"
#include "ui/HCDlgConfig.h"
#include "ui/HCDlgSticks.h"

namespace {

// The fields that depend on the mode, in this order.
const int kModeFields[5] = {IDC_STICK_DEADZONE, IDC_STICK_CURSOR, IDC_STICK_WHEEL, IDC_STICK_CURVE, IDC_STICK_INVERT};

std::vector<bool> Enabled(HWND dialog, int pair) {
  std::vector<bool> on;
  for (int id : kModeFields) on.push_back(IsWindowEnabled(GetDlgItem(dialog, id + pair)) != FALSE);
  return on;
}

int Selected(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }

bool Ticked(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

class StickDialog : public JoystickTest {
 protected:
  void SetUp() override {
    JoystickTest::SetUp();
    ASSERT_NE(ui.dll, nullptr);
    for (StickSettings& s : sticks) s = {STICK_DIRECTIONS, 150, 800, 10, 1, 0, {0, 0}};
  }
  // Runs the stick dialog alone over `sticks` and `on`.
  INT_PTR Run(DialogDriver& driver, HCJoystick& on) {
    HCDlgSticks dialog(sticks, &on);
    INT_PTR result = dialog.DoModal(ui.dll, ui.owner);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Unexpected(), 0);
    return result;
  }
  INT_PTR Run(DialogDriver& driver) { return Run(driver, joystick); }

  UiHost ui;
  StickSettings sticks[kStickCount];
};

TEST_F(StickDialog, EachModeGreysTheFieldsItDoesNotUse) {
  sticks[1].mode = STICK_CURSOR;
  sticks[2].mode = 7;  // no mode of this version: the four directions, nothing selected
  struct Case {
    int pair, mode;
    std::vector<bool> enabled;  // dead zone, cursor speed, wheel speed, curve, invert
  };
  const std::vector<bool> directions = {false, false, false, false, false};
  const std::vector<bool> cursor = {true, true, false, true, true};
  const std::vector<bool> wheel = {true, false, true, true, true};
  const Case cases[] = {{0, STICK_CURSOR, cursor}, {0, STICK_WHEEL, wheel}, {0, STICK_DIRECTIONS, directions},
                        {1, STICK_WHEEL, wheel},   {2, STICK_CURSOR, cursor}, {1, STICK_DIRECTIONS, directions}};
  std::vector<std::vector<bool>> opened, seen;
  std::vector<int> openedModes;
  bool firstFocused = false;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog& dialog) {
    EXPECT_EQ(dialog.title, L"スティック設定");
    firstFocused = GetFocus() == GetDlgItem(d, IDC_STICK_MODE);
    for (int p = 0; p < kStickCount; ++p) {
      opened.push_back(Enabled(d, p));
      openedModes.push_back(Selected(d, IDC_STICK_MODE + p));
    }
    for (const Case& c : cases) {
      Choose(d, IDC_STICK_MODE + c.pair, c.mode);
      seen.push_back(Enabled(d, c.pair));
    }
    return Press(d, IDCANCEL);
  });
  EXPECT_EQ(Run(driver), IDCANCEL);
  EXPECT_EQ(opened, (std::vector<std::vector<bool>>{directions, cursor, directions}));
  EXPECT_EQ(openedModes, (std::vector<int>{0, 1, -1}));
  EXPECT_TRUE(firstFocused) << "the main stick's mode list has the focus";
  ASSERT_EQ(seen.size(), 6u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].enabled) << i;
}

TEST_F(StickDialog, ShowsEachPairsSettingsWithinTheirLimitsAndStoresWhatOkFinds) {
  sticks[0] = {STICK_CURSOR, 155, 20000, 0, 2, 5, {3, 4}};
  sticks[1] = {STICK_WHEEL, 2000, 5, 61, 9, 0, {0, 0}};
  sticks[2] = {4, -3, 1200, 30, 0, 1, {0, 0}};
  struct Shown {
    int mode, curve;
    std::wstring deadZone, cursor, wheel;
    bool invert;
  };
  std::vector<Shown> shown;
  std::wstring modes, curves;
  std::vector<LRESULT> limits;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    modes = ListTexts(GetDlgItem(d, IDC_STICK_MODE));
    curves = ListTexts(GetDlgItem(d, IDC_STICK_CURVE));
    for (int id : {IDC_STICK_DEADZONE, IDC_STICK_CURSOR, IDC_STICK_WHEEL})
      limits.push_back(SendDlgItemMessageW(d, id, EM_GETLIMITTEXT, 0, 0));
    for (int p = 0; p < kStickCount; ++p)
      shown.push_back({Selected(d, IDC_STICK_MODE + p), Selected(d, IDC_STICK_CURVE + p),
                       ItemText(d, IDC_STICK_DEADZONE + p), ItemText(d, IDC_STICK_CURSOR + p),
                       ItemText(d, IDC_STICK_WHEEL + p), Ticked(d, IDC_STICK_INVERT + p)});
    // Pair 0 left as it shows; pair 1 typed over; pair 2 chosen anew.
    SetDlgItemTextW(d, IDC_STICK_DEADZONE + 1, L"95");  // beyond the field's limit
    SetDlgItemTextW(d, IDC_STICK_CURSOR + 1, L"9");
    SetDlgItemTextW(d, IDC_STICK_WHEEL + 1, L"");
    Choose(d, IDC_STICK_CURVE + 1, 0);
    SendDlgItemMessageW(d, IDC_STICK_INVERT + 1, BM_CLICK, 0, 0);
    Choose(d, IDC_STICK_MODE + 2, STICK_WHEEL);
    SetDlgItemTextW(d, IDC_STICK_DEADZONE + 2, L"33");
    SendDlgItemMessageW(d, IDC_STICK_INVERT + 2, BM_CLICK, 0, 0);
    return Press(d, IDOK);
  });
  EXPECT_EQ(Run(driver), IDOK);
  EXPECT_EQ(modes, L"4方向の入力|マウスカーソル|マウスホイール|");
  EXPECT_EQ(curves, L"直線|2乗|3乗|");
  EXPECT_EQ(limits, (std::vector<LRESULT>{2, 4, 2}));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].mode, 1);
  EXPECT_EQ(shown[0].curve, 2);
  EXPECT_EQ(shown[0].deadZone, L"16") << "per mille shown as percent, rounded";
  EXPECT_EQ(shown[0].cursor, L"5000");
  EXPECT_EQ(shown[0].wheel, L"1");
  EXPECT_TRUE(shown[0].invert);
  EXPECT_EQ(shown[1].mode, 2);
  EXPECT_EQ(shown[1].curve, -1) << "a curve of no name selects nothing";
  EXPECT_EQ(shown[1].deadZone, L"90");
  EXPECT_EQ(shown[1].cursor, L"10");
  EXPECT_EQ(shown[1].wheel, L"60");
  EXPECT_FALSE(shown[1].invert);
  EXPECT_EQ(shown[2].mode, -1);
  EXPECT_EQ(shown[2].deadZone, L"0");
  EXPECT_TRUE(shown[2].invert);

  // Stored within the limits; the rounded dead zone left as shown, a list showing
  // nothing and the reserved fields keep what was stored; an empty speed is its least.
  const StickSettings expected[kStickCount] = {{STICK_CURSOR, 155, 5000, 1, 2, 1, {3, 4}},
                                               {STICK_WHEEL, 900, 10, 1, 0, 1, {0, 0}},
                                               {STICK_WHEEL, 330, 1200, 30, 0, 0, {0, 0}}};
  EXPECT_EQ(sticks[1].curve, 0) << "chosen";
  for (int p = 0; p < kStickCount; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(sticks[p].mode, expected[p].mode);
    EXPECT_EQ(sticks[p].deadZone, expected[p].deadZone);
    EXPECT_EQ(sticks[p].cursorSpeed, expected[p].cursorSpeed);
    EXPECT_EQ(sticks[p].wheelSpeed, expected[p].wheelSpeed);
    EXPECT_EQ(sticks[p].curve, expected[p].curve);
    EXPECT_EQ(sticks[p].invertY, expected[p].invertY);
    EXPECT_EQ(std::memcmp(sticks[p].reserved, expected[p].reserved, sizeof expected[p].reserved), 0);
  }
}

// A percent typed over a dead zone stored within the limits replaces it; one left as the
// field showed it keeps the per mille it rounds.
TEST_F(StickDialog, APercentTypedOverAStoredDeadZoneReplacesIt) {
  const int32_t stored[kStickCount] = {150, 154, 156};
  for (int p = 0; p < kStickCount; ++p) sticks[p] = {STICK_CURSOR, stored[p], 800, 10, 1, 0, {0, 0}};
  std::vector<std::wstring> shown;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    for (int p = 0; p < kStickCount; ++p) shown.push_back(ItemText(d, IDC_STICK_DEADZONE + p));
    SetDlgItemTextW(d, IDC_STICK_DEADZONE + 0, L"25");
    return Press(d, IDOK);
  });
  EXPECT_EQ(Run(driver), IDOK);
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"15", L"15", L"16"}));
  EXPECT_EQ(sticks[0].deadZone, 250);
  EXPECT_EQ(sticks[1].deadZone, 154);
  EXPECT_EQ(sticks[2].deadZone, 156);
}

TEST_F(StickDialog, CancelLeavesTheSettingsExactlyAsTheyWere) {
  StickSettings before[kStickCount];
  std::memcpy(before, sticks, sizeof before);
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    Choose(d, IDC_STICK_MODE, STICK_CURSOR);
    SetDlgItemTextW(d, IDC_STICK_DEADZONE, L"40");
    SetDlgItemTextW(d, IDC_STICK_CURSOR, L"300");
    return Press(d, IDCANCEL);
  });
  EXPECT_EQ(Run(driver), IDCANCEL);
  EXPECT_EQ(std::memcmp(before, sticks, sizeof before), 0);
}

// Which pairs the pad has, from its inputs: the main stick on any pad, Z/Rz and Rx/Ry
// where it has both axes of the pair; nothing with no pad.
TEST_F(StickDialog, ThePairsThePadLacksAreLabelledAbsent) {
  const std::wstring absent = L"このパッドにはありません", none = L"パッドが接続されていません";
  HCJoystick closed;
  struct Case {
    const char* pad;
    HCJoystick* on;
    std::vector<std::wstring> labels;
  };
  std::vector<Case> cases = {{"X and Y only", &joystick, {L"", absent, absent}},
                             {"no pad", &closed, {none, none, none}}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.pad);
    std::vector<std::wstring> labels;
    DialogDriver driver;
    driver.Then([&](HWND d, const SeenDialog&) {
      for (int p = 0; p < kStickCount; ++p) labels.push_back(ItemText(d, IDC_STICK_ABSENT + p));
      return Press(d, IDCANCEL);
    });
    Run(driver, *c.on);
    EXPECT_EQ(labels, c.labels);
  }
  // A pad with Z and Rz but only one of Rx and Ry.
  const struct {
    uint64_t inputs;
    bool present[kStickCount];
  } shapes[] = {{kStickAndButtonBits, {true, false, false}},
                {kStickAndButtonBits | uint64_t{3} << 36 | uint64_t{3} << 42 | uint64_t{3} << 38, {true, true, false}},
                {kStickAndButtonBits | uint64_t{3} << 36 | uint64_t{3} << 42, {true, true, false}},
                {kEntryBits, {true, true, true}},
                {kStickAndButtonBits | uint64_t{0xF} << 38, {true, false, true}}};
  for (const auto& s : shapes)
    for (int p = 0; p < kStickCount; ++p) EXPECT_EQ(HCDlgSticks::PairPresent(s.inputs, p), s.present[p]) << p;
}

// The view follows what the polling thread's passes read, and draws the dead zone the
// field holds while the mode uses one: drawn again when the mode or the field changes,
// and without its dot once a read has failed.
TEST_F(StickDialog, TheLiveViewShowsEachPairsDeflectionAndDeadZone) {
  WholePad();
  for (StickSettings& s : sticks) s.deadZone = 200;
  HCDlgSticks* shown = nullptr;
  int stage = 0, ticks = 0;
  std::vector<int> stagesReached;
  // Each stage's wish for every pair's view: a dot where the stick leans, and the disc.
  auto drawn = [&](double deadZone) {
    const double x[3] = {-1, 0, 1}, y[3] = {0, 0, -0.5};
    for (int p = 0; p < kStickCount; ++p)
      if (!shown->viewHasDot[p] || std::fabs(shown->viewDeflection[p].x - x[p]) > 1e-3 ||
          std::fabs(shown->viewDeflection[p].y - y[p]) > 1e-3 || std::fabs(shown->viewDeadZone[p] - deadZone) > 1e-9)
        return false;
    return true;
  };
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    shown = reinterpret_cast<HCDlgSticks*>(GetPropW(d, HCWnd::PropName()));
    // The main stick full left; Rx right, Ry a quarter up.
    VjSetAxis(pad, VJ_AXIS_X, 0);
    VjSetAxis(pad, VJ_AXIS_RX, 65535);
    VjSetAxis(pad, VJ_AXIS_RY, 16384);
    joystick.Sample(&table, &state);
    return true;
  });
  driver.ThenOnSame([&](HWND d, const SeenDialog&) {
    const double wish[3] = {0, 0.2, 0.45};  // four directions: no disc; the cursor's; the field typed
    bool gone = stage == 3 && !shown->viewHasDot[0] && !shown->viewHasDot[1] && !shown->viewHasDot[2];
    if (gone || (stage < 3 && drawn(wish[stage]))) {
      stagesReached.push_back(stage);
      ticks = 0;
      ++stage;
      for (int p = 0; p < kStickCount; ++p) {
        if (stage == 1) Choose(d, IDC_STICK_MODE + p, STICK_CURSOR);
        if (stage == 2) SetDlgItemTextW(d, IDC_STICK_DEADZONE + p, L"45");
      }
      if (stage == 3) {  // a failed read: no reading, no dot
        VjSetResult(pad, VJ_GET_STATE, kInputLost);
        joystick.Sample(&table, &state);
        VjSetResult(pad, VJ_GET_STATE, 0);
      }
    }
    if (stage < 4 && ++ticks < 40) return false;
    return Press(d, IDCANCEL);
  });
  EXPECT_EQ(Run(driver), IDCANCEL);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(stagesReached, (std::vector<int>{0, 1, 2, 3}));
}

// A view is drawn again only when what it shows changed: at the view timer, not while the
// stick stays, the moved pair's alone when one moves, nothing for a timer of another id;
// a pair's own view alone when its mode or its dead zone changes.
TEST_F(StickDialog, AViewIsDrawnAgainOnlyWhenWhatItShowsChanged) {
  WholePad();
  std::vector<std::vector<bool>> invalid;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    auto views = [&] {
      std::vector<bool> v;
      for (int p = 0; p < kStickCount; ++p) v.push_back(GetUpdateRect(GetDlgItem(d, IDC_STICK_VIEW + p), nullptr, FALSE) != 0);
      return v;
    };
    auto drawAll = [&] {
      for (int p = 0; p < kStickCount; ++p) {
        HWND view = GetDlgItem(d, IDC_STICK_VIEW + p);
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
      }
    };
    joystick.Sample(&table, &state);
    drawAll();
    invalid.push_back(views());  // all drawn
    SendMessageW(d, WM_TIMER, 1, 0);
    invalid.push_back(views());  // nothing changed
    VjSetAxis(pad, VJ_AXIS_X, 0);
    joystick.Sample(&table, &state);
    SendMessageW(d, WM_TIMER, 2, 0);
    invalid.push_back(views());  // another timer
    SendMessageW(d, WM_TIMER, 1, 0);
    invalid.push_back(views());  // the main stick moved
    drawAll();
    VjSetAxis(pad, VJ_AXIS_Y, 0);  // the same pair, the other axis
    joystick.Sample(&table, &state);
    SendMessageW(d, WM_TIMER, 1, 0);
    invalid.push_back(views());
    // A pair's mode or dead zone changed: its own view alone.
    for (int p : {2, 1}) {
      drawAll();
      Choose(d, IDC_STICK_MODE + p, STICK_CURSOR);
      invalid.push_back(views());
      drawAll();
      SetDlgItemTextW(d, IDC_STICK_DEADZONE + p, L"30");
      invalid.push_back(views());
    }
    return Press(d, IDCANCEL);
  });
  EXPECT_EQ(Run(driver), IDCANCEL);
  const std::vector<bool> none = {false, false, false}, first = {true, false, false}, second = {false, true, false},
                          third = {false, false, true};
  EXPECT_EQ(invalid, (std::vector<std::vector<bool>>{none, none, none, first, first, third, third, second, second}));
}

// The configuration dialog's button opens the stick dialog; what its OK keeps is
// stored by the configuration dialog's OK, and dropped by either Cancel.
class ConfigSticks : public StickDialog {
 protected:
  // Opens the stick dialog from the configuration dialog, sets pair 0 to the cursor at
  // 300 pixels a second, ends it with `stickEnd`, then the configuration dialog with `configEnd`.
  INT_PTR Run(int stickEnd, int configEnd, HCOpenWindows* unitWindows = nullptr) {
    DialogDriver driver;
    driver.Then([&](HWND d, const SeenDialog& seen) { return seen.title == L"コンフィグ" && Press(d, IDC_STICKS); });
    driver.Then([&](HWND d, const SeenDialog& seen) {
      if (seen.title != L"スティック設定") return false;
      Choose(d, IDC_STICK_MODE, STICK_CURSOR);
      SetDlgItemTextW(d, IDC_STICK_CURSOR, L"300");
      if (unitWindows && stickEnd == IDOK) {
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
        unitWindows->CloseAll();
        return true;
      }
      return Press(d, stickEnd);
    });
    if (!unitWindows)
      driver.Then([&](HWND d, const SeenDialog& seen) { return seen.title == L"コンフィグ" && Press(d, configEnd); });
    INT_PTR result;
    if (unitWindows) {
      HCOpenWindows::Scope call(*unitWindows, HCOpenWindows::DIALOGS, ui.owner);
      HCDlgConfig dialog(&info, &joystick, unitWindows);
      result = dialog.DoModal(ui.dll, ui.owner);
    } else {
      HCDlgConfig dialog(&info, &joystick);
      result = dialog.DoModal(ui.dll, ui.owner);
    }
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Unexpected(), 0);
    return result;
  }
  HCZorvelInfo info;
};

TEST_F(ConfigSticks, TheConfigurationDialogsOkStoresWhatTheStickDialogsOkKept) {
  struct Case {
    int stickEnd, configEnd;
    bool stored;
  };
  const Case cases[] = {{IDOK, IDOK, true}, {IDOK, IDCANCEL, false}, {IDCANCEL, IDOK, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stickEnd * 10 + c.configEnd);
    info.SetDefault();
    for (StickSettings& s : info.table.sticks) s = {STICK_DIRECTIONS, 150, 800, 10, 1, 0, {0, 0}};
    MappingTable before = info.table;
    EXPECT_EQ(Run(c.stickEnd, c.configEnd), c.configEnd);
    StickSettings expected = before.sticks[0];
    if (c.stored) {
      expected.mode = STICK_CURSOR;
      expected.cursorSpeed = 300;
    }
    EXPECT_EQ(std::memcmp(&info.table.sticks[0], &expected, sizeof expected), 0);
    EXPECT_EQ(std::memcmp(&info.table.sticks[1], &before.sticks[1], 2 * sizeof(StickSettings)), 0);
  }
}

// While the stick dialog is open an input released on the controller opens no editor
// over it; once it has closed, one does again.
TEST_F(ConfigSticks, NoEditorOpensOverTheStickDialog) {
  int ticks = 0;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog& seen) { return seen.title == L"コンフィグ" && Press(d, IDC_STICKS); });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"スティック設定") return false;
    PostEditRequest(GetWindow(d, GW_OWNER), 5);
    return true;
  });
  driver.ThenOnSame([&](HWND d, const SeenDialog&) { return ++ticks == 5 && Press(d, IDCANCEL); });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"コンフィグ") return false;
    PostEditRequest(d, 5);
    return true;
  });
  driver.Then([](HWND d, const SeenDialog& seen) { return seen.title == L"入力(ボタン1)" && Press(d, IDC_ENTRY_CANCEL); });
  driver.Then([](HWND d, const SeenDialog& seen) { return seen.title == L"コンフィグ" && Press(d, IDCANCEL); });
  HCDlgConfig dialog(&info, &joystick);
  EXPECT_EQ(dialog.DoModal(ui.dll, ui.owner), IDCANCEL);
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(driver.Unexpected(), 0);
  std::vector<std::wstring> titles;
  for (const SeenDialog& seen : driver.Seen()) titles.push_back(seen.title);
  EXPECT_EQ(titles, (std::vector<std::wstring>{L"コンフィグ", L"スティック設定", L"スティック設定", L"コンフィグ",
                                               L"入力(ボタン1)", L"コンフィグ"}));
}

TEST_F(ConfigSticks, AReleaseAfterTheStickDialogsOkStoresNothing) {
  HCOpenWindows unitWindows;
  MappingTable before = info.table;
  EXPECT_EQ(Run(IDOK, IDOK, &unitWindows), IDCANCEL);
  EXPECT_EQ(std::memcmp(&before.sticks, &info.table.sticks, sizeof before.sticks), 0);
}

}  // namespace

namespace {

// A view drawn into a bitmap of its own, as the dialog draws it for WM_DRAWITEM.
class DrawnView {
 public:
  DrawnView(HWND dialog, int pair, int size) : size_(size) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_STATIC;
    item.CtlID = IDC_STICK_VIEW + pair;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = GetDlgItem(dialog, IDC_STICK_VIEW + pair);
    item.hDC = dc_;
    item.rcItem = {0, 0, size, size};
    SendMessageW(dialog, WM_DRAWITEM, IDC_STICK_VIEW + pair, reinterpret_cast<LPARAM>(&item));
    GdiFlush();
  }
  ~DrawnView() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // The pixel's colour as a COLORREF.
  COLORREF At(int x, int y) const {
    DWORD v = bits_[y * size_ + x];
    return RGB(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
  }

 private:
  int size_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  DWORD* bits_ = nullptr;
};

// The view in a 101-pixel square: the travel as a black-rimmed white circle of radius 49
// round the centre, the dead zone (20 %: radius 10) a light grey disc in it, the stick a
// dot of radius 3, black outside the dead zone and grey inside it. The pixels are the
// platform's own drawing of those figures, each figure's outermost on every side.
TEST_F(StickDialog, TheLiveViewDrawsTheTravelTheDeadZoneAndTheDot) {
  WholePad();
  sticks[0] = {STICK_CURSOR, 200, 800, 10, 1, 0, {0, 0}};
  const COLORREF face = GetSysColor(COLOR_BTNFACE), black = RGB(0, 0, 0), white = RGB(255, 255, 255),
                 light = RGB(0xC0, 0xC0, 0xC0), grey = RGB(0x80, 0x80, 0x80);
  struct Pixel {
    int x, y;
    COLORREF colour;
  };
  const Pixel travel[] = {{0, 50, face},  {1, 50, black},  {99, 50, black}, {100, 50, face}, {50, 0, face},
                          {50, 1, black}, {50, 99, black}, {50, 100, face}, {0, 0, face},    {100, 100, face},
                          {20, 20, white}, {80, 80, white}};
  const Pixel deadZone[] = {{39, 50, white}, {40, 50, light}, {60, 50, light}, {61, 50, white},
                            {50, 39, white}, {50, 40, light}, {50, 60, light}, {50, 61, white}};
  const Pixel leftDot[] = {{4, 50, black}, {7, 50, black}, {8, 50, white}, {4, 47, black},
                           {4, 46, white}, {4, 53, black}, {4, 54, white}, {50, 50, light}};
  const Pixel restingDot[] = {{50, 50, grey}, {53, 50, grey}, {54, 50, light}, {50, 47, grey}, {50, 46, light}};
  std::vector<std::string> wrong;
  auto check = [&](const DrawnView& view, const char* what, const Pixel* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (view.At(pixels[i].x, pixels[i].y) != pixels[i].colour)
        wrong.push_back(std::string(what) + " (" + std::to_string(pixels[i].x) + ", " + std::to_string(pixels[i].y) + ")");
  };
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    VjSetAxis(pad, VJ_AXIS_X, 0);  // full left
    joystick.Sample(&table, &state);
    {
      DrawnView view(d, 0, 101);
      check(view, "travel", travel, sizeof travel / sizeof *travel);
      check(view, "dead zone", deadZone, sizeof deadZone / sizeof *deadZone);
      check(view, "dot on the left", leftDot, sizeof leftDot / sizeof *leftDot);
    }
    VjSetAxis(pad, VJ_AXIS_X, 32767);  // at rest
    joystick.Sample(&table, &state);
    {
      DrawnView view(d, 0, 101);
      check(view, "dot at rest", restingDot, sizeof restingDot / sizeof *restingDot);
    }
    VjSetAxis(pad, VJ_AXIS_Y, 0);  // full up
    joystick.Sample(&table, &state);
    {
      DrawnView view(d, 0, 101);
      const Pixel upDot[] = {{50, 4, black}, {50, 7, black}, {50, 8, white}, {50, 50, light}};
      check(view, "dot at the top", upDot, 4);
    }
    // An owner-drawn item that is none of the three views is left as it was (black).
    for (int item : {-1, kStickCount}) {
      DrawnView view(d, item, 101);
      const Pixel untouched[] = {{0, 0, black}, {50, 50, black}, {20, 20, black}};
      check(view, item < 0 ? "item before the views" : "item after the views", untouched, 3);
    }
    return Press(d, IDCANCEL);
  });
  EXPECT_EQ(Run(driver), IDCANCEL);
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

}  // namespace
