// A stick as a mouse end to end: zorvelix.dll hosted as the host application hosts
// it, the stick settings made in its own dialog through its menu, the virtual
// controller's stick pushed, and the cursor and the wheel messages of the host's
// window measured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/StickMotion.h"
#include "hosts/common/HostWindow.h"
#include "hosts/common/TarnHost.h"
#include "hosts/common/VirtualPad.h"
#include "mapping/HCZorvelInfo.h"
#include "res/ResourceIds.h"
#include "support/DialogDriver.h"
#include "support/TestFiles.h"

namespace {

const int32_t kCentre = 32767;  // the virtual controller's axes run 0 to 65535
const int32_t kEnd = 65535;
const DWORD kDeliveryMs = 1000;

// One window for the whole run, as in the other hosted tests: destroying a shown window
// under Wine without a window manager waits for the X server.
HostWindow* SharedWindow() {
  static HostWindow* window = nullptr;
  if (!window) {
    window = new HostWindow;
    window->Create(L"zorvelix stick host");
  }
  return window;
}

class HostedSticks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(window.Handle(), nullptr);
    window.Take();
    ASSERT_TRUE(pad.Load(ProgramFolder())) << "zvjoy.dll beside the test host";
    pad.Reset();
    device = pad.AddDevice();
    dll = folder.Path(L"zorvelix.dll");
    cfg = folder.Path(L"zorvelix.cfg");
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"zorvelix.dll").c_str(), dll.c_str(), FALSE));
    ASSERT_TRUE(library.Load(dll));
    unit = new TarnUnit(library.CreateTarnDll(0));
  }
  void TearDown() override {
    pad.SetAxes(device, kCentre, kCentre);
    EXPECT_EQ(unit->Stop(), 1);
    EXPECT_EQ(unit->unbalancedCalls, 0);
    library.ReleaseTarnDll(unit->Pointer());
    delete unit;
    library.Unload();
    window.PumpFor(20);
  }
  int Start() {
    window.KeepForeground();
    return unit->Start(window.Handle());
  }

  // Through the menu: コンフィグ, then スティック(&S)..., where the main stick gets `mode`
  // and `field` the text `value`; OK in both.
  void SetMainStick(int mode, int field, const wchar_t* value) {
    DialogDriver driver;
    driver.Then([](HWND, const SeenDialog& seen) {
      if (!seen.menu) return false;
      SendKeys({VK_DOWN, -VK_DOWN, VK_RETURN, -VK_RETURN});
      return true;
    });
    driver.Then([](HWND d, const SeenDialog& seen) { return seen.title == L"コンフィグ" && Press(d, IDC_STICKS); });
    driver.Then([&](HWND d, const SeenDialog& seen) {
      if (seen.title != L"スティック設定") return false;
      SendDlgItemMessageW(d, IDC_STICK_MODE, CB_SETCURSEL, static_cast<WPARAM>(mode), 0);
      SetDlgItemTextW(d, field, value);
      return Press(d, IDOK);
    });
    driver.Then([](HWND d, const SeenDialog& seen) { return seen.title == L"コンフィグ" && Press(d, IDOK); });
    HWND owner = window.Handle();
    EXPECT_EQ(unit->Call(SLOT_SHOW_MENU, 0, Arg(&owner)), 1u);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Unexpected(), 0);
    window.KeepForeground();
  }

  // The cursor's travel across `ms` of pumping, and the time it took by the counter.
  double MeasureTravel(DWORD ms, POINT* moved) {
    POINT from, to;
    GetCursorPos(&from);
    double start = window.Now();
    window.PumpFor(ms);
    GetCursorPos(&to);
    double took = window.Now() - start;
    moved->x = to.x - from.x;
    moved->y = to.y - from.y;
    return took;
  }

  std::vector<int> WheelDeltas(UINT message) const {
    std::vector<int> deltas;
    for (const HostMessage& m : window.Messages())
      if (m.message == message) deltas.push_back(static_cast<short>(HIWORD(m.wParam)));
    return deltas;
  }

  HostWindow& window = *SharedWindow();
  VirtualPad pad;
  int device = -1;
  TempFolder folder;
  std::wstring dll, cfg;
  TarnLibrary library;
  TarnUnit* unit = nullptr;
};

// 100 pixels a second keeps every pass's step small (a pass is 8 to 16 ms here), so the
// platform's pointer acceleration leaves the cursor's travel as sent. The tolerance is
// the platform's: a pass more or less at either end of the window, each up to 16 ms.
TEST_F(HostedSticks, AStickInCursorModeMovesTheCursorAtTheSpeedSet) {
  ASSERT_EQ(Start(), 1);
  SetMainStick(STICK_CURSOR, IDC_STICK_CURSOR, L"100");
  SetCursorPos(100, 300);
  pad.SetAxes(device, kEnd, kCentre);
  POINT start;
  GetCursorPos(&start);
  ASSERT_TRUE(window.WaitFor(
      [&] {
        POINT now;
        GetCursorPos(&now);
        return now.x > start.x;
      },
      kDeliveryMs))
      << "the cursor moved right";
  POINT moved;
  double ms = MeasureTravel(1000, &moved);
  double expected = 100 * ms / 1000;
  EXPECT_NEAR(moved.x, expected, 0.05 * expected + 2 * 100 * 16 / 1000.0) << "over " << ms << " ms";
  EXPECT_EQ(moved.y, 0);
  RecordProperty("cursor_pixels", moved.x);
  RecordProperty("cursor_expected", static_cast<int>(expected));

  // Back at the centre, it stops, and no key of the stick's directions was typed.
  pad.SetAxes(device, kCentre, kCentre);
  window.PumpFor(100);
  EXPECT_LT(MeasureTravel(300, &moved), 1000);
  EXPECT_EQ(moved.x, 0);
  EXPECT_EQ(window.Count(WM_KEYDOWN, VK_RIGHT), 0);
}

TEST_F(HostedSticks, AStickInWheelModeScrollsTheWindow) {
  ASSERT_EQ(Start(), 1);
  SetMainStick(STICK_WHEEL, IDC_STICK_WHEEL, L"20");
  window.Take();
  pad.SetAxes(device, kCentre, 0);  // pushed up
  EXPECT_TRUE(window.WaitFor([&] { return WheelDeltas(WM_MOUSEWHEEL).size() >= 3; }, kDeliveryMs));
  pad.SetAxes(device, kCentre, kCentre);
  window.PumpFor(100);
  for (int delta : WheelDeltas(WM_MOUSEWHEEL)) EXPECT_EQ(delta, WHEEL_DELTA) << "up, a notch at a time";
  window.Take();
  pad.SetAxes(device, kEnd, kEnd);  // down and to the right
  EXPECT_TRUE(window.WaitFor(
      [&] { return !WheelDeltas(WM_MOUSEWHEEL).empty() && !WheelDeltas(WM_MOUSEHWHEEL).empty(); }, kDeliveryMs));
  pad.SetAxes(device, kCentre, kCentre);
  window.PumpFor(100);
  for (int delta : WheelDeltas(WM_MOUSEWHEEL)) EXPECT_EQ(delta, -WHEEL_DELTA) << "down";
  for (int delta : WheelDeltas(WM_MOUSEHWHEEL)) EXPECT_EQ(delta, WHEEL_DELTA) << "right";
  EXPECT_EQ(window.Count(WM_KEYDOWN, VK_DOWN), 0);
}

// The same through the settings file, once it carries the stick settings in its
// extension block: disabled until the file's save and load include that block.
TEST_F(HostedSticks, StickSettingsFromTheSettingsFileMoveTheCursor) {
  HCZorvelInfo info;
  info.table.sticks[0] = {STICK_CURSOR, 150, 100, 10, 1, 0, {0, 0}};
  ASSERT_EQ(info.SaveFile(cfg.c_str()), 1);
  ASSERT_EQ(Start(), 1);
  SetCursorPos(100, 300);
  pad.SetAxes(device, kEnd, kCentre);
  POINT start;
  GetCursorPos(&start);
  EXPECT_TRUE(window.WaitFor(
      [&] {
        POINT now;
        GetCursorPos(&now);
        return now.x > start.x;
      },
      kDeliveryMs));
  EXPECT_EQ(window.Count(WM_KEYDOWN, VK_RIGHT), 0);
}

}  // namespace
