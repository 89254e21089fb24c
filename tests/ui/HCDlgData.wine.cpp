// The input editor on template 301 from zorvelix.dll, run modally and driven from
// inside its loop: selections and clicks as the controls report them, keys through
// the platform's keyboard input.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "res/ResourceIds.h"
#include "support/DialogDriver.h"
#include "support/MappingEntries.h"
#include "ui/HCDlgData.h"
#include "support/UiFixture.h"

namespace {

const int kFields[9] = {IDC_ENTRY_KEY,   IDC_ENTRY_MOVE,    IDC_ENTRY_X,     IDC_ENTRY_Y,       IDC_ENTRY_MODE,
                        IDC_ENTRY_PRESS, IDC_ENTRY_RELEASE, IDC_ENTRY_RAPID, IDC_ENTRY_INTERVAL};

// The fields that take input, by id.
std::vector<int> EnabledFields(HWND dialog) {
  std::vector<int> ids;
  for (int id : kFields)
    if (IsWindowEnabled(GetDlgItem(dialog, id))) ids.push_back(id);
  return ids;
}

class InputEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(ui.dll, nullptr);
    ASSERT_NE(ui.owner, nullptr);
    entry = PlainEntry(ACT_KEY, 0x25);  // VK_LEFT
  }
  // Runs the editor for `input` on `entry` with the driver's steps.
  INT_PTR Run(DialogDriver& driver, int input = 0) {
    HCDlgData editor(&entry, input);
    INT_PTR result = editor.DoModal(ui.dll, ui.owner);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Unexpected(), 0);
    EXPECT_EQ(editor.hwnd, nullptr);
    return result;
  }

  UiHost ui;
  MappingEntry entry;
};

TEST_F(InputEditor, EnableRulesForEveryTypeModeAndRapidFire) {
  const int K = IDC_ENTRY_KEY, M = IDC_ENTRY_MOVE, X = IDC_ENTRY_X, Y = IDC_ENTRY_Y, L = IDC_ENTRY_MODE,
            P = IDC_ENTRY_PRESS, R = IDC_ENTRY_RELEASE, F = IDC_ENTRY_RAPID, I = IDC_ENTRY_INTERVAL;
  struct Case {
    int type, mode;
    bool rapid;
    std::vector<int> enabled;
  };
  std::vector<Case> cases = {
      {ACT_NONE, 2, true, {}},
      {ACT_KEY, 0, false, {K, L, F}},
      {ACT_KEY, 1, false, {K, L, P, F}},
      {ACT_KEY, 2, true, {K, L, P, R, F, I}},
      {ACT_KEY, 0, false, {K, L, F}},  // unticking disables the interval again
      {ACT_MOUSE_LEFT, 0, false, {L, F}},
      {ACT_WHEEL_DOWN, 1, false, {L, P, F}},
      {ACT_SCREEN_CENTRE, 0, false, {L, F}},
      {ACT_WINDOW_CENTRE, 0, true, {L, F, I}},
      {ACT_CURSOR_POS, 0, false, {X, Y, L, F}},
  };
  for (int type = ACT_CURSOR_LEFT; type <= ACT_SPEED_DOWN; ++type) cases.push_back({type, 0, false, {M, L, F}});
  std::vector<std::vector<int>> seen;
  DialogDriver driver;
  driver.Then([&](HWND dialog, const SeenDialog&) {
    for (const Case& c : cases) {
      Choose(dialog, IDC_ENTRY_TYPE, c.type);
      Choose(dialog, IDC_ENTRY_MODE, c.mode);
      HWND box = GetDlgItem(dialog, IDC_ENTRY_RAPID);
      // Clicked like a user would, so the box reports it; a disabled box does not react.
      EnableWindow(box, TRUE);
      if ((SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED) != c.rapid) SendMessageW(box, BM_CLICK, 0, 0);
      seen.push_back(EnabledFields(dialog));
    }
    return Press(dialog, IDC_ENTRY_CANCEL);
  });
  EXPECT_EQ(Run(driver), IDCANCEL);
  ASSERT_EQ(seen.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(seen[i], cases[i].enabled) << "type " << cases[i].type << " mode " << cases[i].mode << " rapid "
                                         << cases[i].rapid;
}

TEST_F(InputEditor, ShowsTheEntryClampedAndStoresItClampedOnAccept) {
  entry.type = ACT_CURSOR_POS;
  entry.keyCode = 0x7A000070;  // VK_F1 under bytes that are not a key
  entry.moveAmount = 0;
  entry.posX = 99999;
  entry.posY = -5;
  entry.mode = MODE_AUTOREPEAT;
  entry.pressTime = 20000;
  entry.releaseTime = 300;
  entry.rapidFire = 7;
  entry.rapidInterval = 1000;
  entry.pressStamp = 11;
  entry.releaseStamp = 22;
  entry.fireStamp = 33;
  int width = GetSystemMetrics(SM_CXSCREEN);
  std::wstring title, types, modes, key, move, x, y, press, release, interval;
  int typeSel = -1, modeSel = -1, typeCount = 0, modeCount = 0;
  bool ticked = false, typeFocused = false;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog& seen) {
    title = seen.title;
    typeCount = static_cast<int>(SendDlgItemMessageW(d, IDC_ENTRY_TYPE, CB_GETCOUNT, 0, 0));
    modeCount = static_cast<int>(SendDlgItemMessageW(d, IDC_ENTRY_MODE, CB_GETCOUNT, 0, 0));
    types = ListTexts(GetDlgItem(d, IDC_ENTRY_TYPE));
    modes = ListTexts(GetDlgItem(d, IDC_ENTRY_MODE));
    typeSel = static_cast<int>(SendDlgItemMessageW(d, IDC_ENTRY_TYPE, CB_GETCURSEL, 0, 0));
    modeSel = static_cast<int>(SendDlgItemMessageW(d, IDC_ENTRY_MODE, CB_GETCURSEL, 0, 0));
    key = ItemText(d, IDC_ENTRY_KEY);
    move = ItemText(d, IDC_ENTRY_MOVE);
    x = ItemText(d, IDC_ENTRY_X);
    y = ItemText(d, IDC_ENTRY_Y);
    press = ItemText(d, IDC_ENTRY_PRESS);
    release = ItemText(d, IDC_ENTRY_RELEASE);
    interval = ItemText(d, IDC_ENTRY_INTERVAL);
    ticked = SendDlgItemMessageW(d, IDC_ENTRY_RAPID, BM_GETCHECK, 0, 0) == BST_CHECKED;
    typeFocused = GetFocus() == GetDlgItem(d, IDC_ENTRY_TYPE);
    return Press(d, IDC_ENTRY_OK);
  });
  EXPECT_EQ(Run(driver, 7), IDOK);
  EXPECT_EQ(title, L"入力(ボタン3)");
  EXPECT_EQ(typeCount, 16);
  EXPECT_EQ(types,
            L"動作無し|キーボード|マウス左ボタン|マウス右ボタン|マウス中央ボタン|マウスホイール上|マウスホイール下|"
            L"カーソル左移動|カーソル右移動|カーソル上移動|カーソル下移動|カーソル移動加算|カーソル移動減算|"
            L"カーソル位置|スクリーン中央|ウィンドウ中央|");
  EXPECT_EQ(modeCount, 3);
  EXPECT_EQ(modes, L"無し|自動離|自動離押|");
  EXPECT_EQ(typeSel, ACT_CURSOR_POS);
  EXPECT_EQ(modeSel, MODE_AUTOREPEAT);
  EXPECT_EQ(key, L"<F1>");
  EXPECT_EQ(move, L"1");
  EXPECT_EQ(x, std::to_wstring(width));
  EXPECT_EQ(y, L"0");
  EXPECT_EQ(press, L"10000");
  EXPECT_EQ(release, L"300");
  EXPECT_EQ(interval, L"999");
  EXPECT_TRUE(ticked);
  EXPECT_TRUE(typeFocused);
  // Stored as shown; the key's higher bytes and the runtime stamps are kept.
  EXPECT_EQ(entry.type, ACT_CURSOR_POS);
  EXPECT_EQ(entry.keyCode, 0x7A000070);
  EXPECT_EQ(entry.moveAmount, 1);
  EXPECT_EQ(entry.posX, width);
  EXPECT_EQ(entry.posY, 0);
  EXPECT_EQ(entry.mode, MODE_AUTOREPEAT);
  EXPECT_EQ(entry.pressTime, 10000);
  EXPECT_EQ(entry.releaseTime, 300);
  EXPECT_EQ(entry.rapidFire, 1);
  EXPECT_EQ(entry.rapidInterval, 999);
  EXPECT_EQ(entry.pressStamp, 11u);
  EXPECT_EQ(entry.releaseStamp, 22u);
  EXPECT_EQ(entry.fireStamp, 33u);
}

// The bounds the test above does not reach, and how many digits each field takes.
TEST_F(InputEditor, EachNumberFieldHasItsOtherBoundAndItsLength) {
  entry.type = ACT_CURSOR_POS;
  entry.moveAmount = 1000;
  entry.posX = -1;
  entry.posY = 99999;
  entry.pressTime = -1;
  entry.releaseTime = 10001;
  entry.rapidInterval = -1;
  const int ids[] = {IDC_ENTRY_MOVE, IDC_ENTRY_X, IDC_ENTRY_Y, IDC_ENTRY_PRESS, IDC_ENTRY_RELEASE, IDC_ENTRY_INTERVAL};
  std::vector<std::wstring> shown;
  std::vector<LRESULT> lengths;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    for (int id : ids) {
      shown.push_back(ItemText(d, id));
      lengths.push_back(SendDlgItemMessageW(d, id, EM_GETLIMITTEXT, 0, 0));
    }
    return Press(d, IDC_ENTRY_OK);
  });
  EXPECT_EQ(Run(driver), IDOK);
  std::wstring height = std::to_wstring(GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"999", L"0", height, L"0", L"10000", L"0"}));
  EXPECT_EQ(lengths, (std::vector<LRESULT>{3, 4, 4, 5, 5, 3}));
  EXPECT_EQ(entry.moveAmount, 999);
  EXPECT_EQ(entry.posX, 0);
  EXPECT_EQ(entry.posY, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(entry.pressTime, 0);
  EXPECT_EQ(entry.releaseTime, 10000);
  EXPECT_EQ(entry.rapidInterval, 0);
}

TEST_F(InputEditor, TypedValuesAreClampedAnEmptyFieldStoresZeroAndAnUntickedBoxNoRapidFire) {
  entry.rapidFire = 1;
  bool ticked = false;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    ticked = SendDlgItemMessageW(d, IDC_ENTRY_RAPID, BM_GETCHECK, 0, 0) == BST_CHECKED;
    SendDlgItemMessageW(d, IDC_ENTRY_RAPID, BM_CLICK, 0, 0);  // unticked
    SetDlgItemTextW(d, IDC_ENTRY_MOVE, L"0");
    SetDlgItemTextW(d, IDC_ENTRY_X, L"");
    SetDlgItemTextW(d, IDC_ENTRY_Y, L"123456789012");
    SetDlgItemTextW(d, IDC_ENTRY_PRESS, L"");
    SetDlgItemTextW(d, IDC_ENTRY_RELEASE, L"-40");
    SetDlgItemTextW(d, IDC_ENTRY_INTERVAL, L"50");
    return Press(d, IDC_ENTRY_OK);
  });
  EXPECT_EQ(Run(driver), IDOK);
  EXPECT_EQ(entry.moveAmount, 1);
  EXPECT_EQ(entry.posX, 0);
  EXPECT_EQ(entry.posY, 0);  // does not parse: the field's fallback
  EXPECT_EQ(entry.pressTime, 0);
  EXPECT_EQ(entry.releaseTime, 0);
  EXPECT_EQ(entry.rapidInterval, 50);
  EXPECT_TRUE(ticked);
  EXPECT_EQ(entry.rapidFire, 0);
}

TEST_F(InputEditor, CancelLeavesTheEntryExactlyAsItWas) {
  MappingEntry before = entry;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    Choose(d, IDC_ENTRY_MODE, MODE_AUTORELEASE);
    SetDlgItemTextW(d, IDC_ENTRY_PRESS, L"77");
    SendDlgItemMessageW(d, IDC_ENTRY_RAPID, BM_CLICK, 0, 0);
    SetForegroundWindow(d);
    SetFocus(GetDlgItem(d, IDC_ENTRY_KEY));
    return true;
  });
  driver.ThenOnSame([&](HWND d, const SeenDialog&) {
    SendKeys({'B', -'B'});
    return true;
  });
  driver.ThenOnSame([&](HWND d, const SeenDialog&) {
    if (ItemText(d, IDC_ENTRY_KEY) != L"<'B'>") return false;
    Choose(d, IDC_ENTRY_TYPE, ACT_MOUSE_RIGHT);
    return Press(d, IDC_ENTRY_CANCEL);
  });
  EXPECT_EQ(Run(driver), IDCANCEL);
  EXPECT_EQ(std::memcmp(&entry, &before, sizeof entry), 0);
}

// Each case: keys sent while the key field has the focus, and the key captured.
TEST_F(InputEditor, TheKeyFieldCapturesTheKeyThatComesUpLast) {
  struct Case {
    std::initializer_list<int> keys;
    const wchar_t* name;
    int code;
  };
  const Case cases[] = {
      {{'A', -'A'}, L"<'A'>", 'A'},
      {{VK_SHIFT, 'A', -'A', -VK_SHIFT}, L"<シフト>", VK_SHIFT},
      {{VK_MENU, -VK_MENU}, L"<Alt>", VK_MENU},
      {{VK_F10, -VK_F10}, L"<F10>", VK_F10},  // a system key: WM_SYSKEYUP
      {{VK_TAB, -VK_TAB}, L"<タブ>", VK_TAB},
      {{VK_RETURN, -VK_RETURN}, L"<リターン>", VK_RETURN},
      {{VK_ESCAPE, -VK_ESCAPE}, L"<エスケープ>", VK_ESCAPE},
      {{VK_DOWN, -VK_DOWN}, L"<Down>", VK_DOWN},
      {{VK_CAPITAL, -VK_CAPITAL}, L"<0x14>", VK_CAPITAL},
      // A key held while another goes down and up, whose code is 32 below its own.
      {{VK_OEM_4, VK_OEM_PLUS, -VK_OEM_PLUS, -VK_OEM_4}, L"<'['>", VK_OEM_4},
      {{VK_F13, -VK_F13}, L"<F13>", VK_F13},  // in the fourth word of the keys down
      {{VK_ATTN, -VK_ATTN}, L"<0xF6>", VK_ATTN},  // in the last word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    std::vector<int> keys(c.keys);
    std::wstring shown;
    bool focusKept = false;
    DialogDriver driver;
    driver.Then([&](HWND d, const SeenDialog&) {
      SetForegroundWindow(d);
      SetFocus(GetDlgItem(d, IDC_ENTRY_KEY));
      return true;
    });
    driver.ThenOnSame([&](HWND d, const SeenDialog&) {
      for (int key : keys) SendKeys({key});
      return true;
    });
    driver.ThenOnSame([&](HWND d, const SeenDialog&) {
      shown = ItemText(d, IDC_ENTRY_KEY);
      if (shown != c.name) return false;  // the keys may still be on their way
      focusKept = GetFocus() == GetDlgItem(d, IDC_ENTRY_KEY);
      return Press(d, IDC_ENTRY_OK);
    });
    entry.keyCode = 0x1234FF30;
    EXPECT_EQ(Run(driver), IDOK);
    EXPECT_EQ(shown, c.name);
    EXPECT_TRUE(focusKept) << "the key moved the focus";
    EXPECT_EQ(entry.keyCode, 0x1234FF00 | c.code);
  }
}

// Each case: where the focus starts, then steps of keys (or a switch to the host's
// window and back), each step in a tick of its own, and the key captured at the end.
// Only a key that went down while the key field had the focus is taken on its release.
TEST_F(InputEditor, TheKeyFieldTakesOnlyKeysPressedWhileItHasTheFocus) {
  // Steps that switch to the host's window and back, and that focus the key field.
  const int kAway = 0x10000, kBack = 0x10001, kFocusKey = 0x10002;
  struct Case {
    const char* name;
    int start;  // the control focused first
    std::vector<std::vector<int>> steps;
    int code;
  };
  const Case cases[] = {
      {"Tab into the field", IDC_ENTRY_TYPE, {{VK_TAB, -VK_TAB}}, VK_LEFT},
      {"Shift+Tab into the field", IDC_ENTRY_RAPID, {{VK_SHIFT, VK_TAB, -VK_TAB, -VK_SHIFT}}, VK_LEFT},
      {"Tab into the field, then A", IDC_ENTRY_TYPE, {{VK_TAB, -VK_TAB}, {'A', -'A'}}, 'A'},
      {"Shift around A", IDC_ENTRY_KEY, {{VK_SHIFT, 'A', -'A', -VK_SHIFT}}, VK_SHIFT},
      {"Alt+Tab away and back", IDC_ENTRY_KEY, {{VK_MENU}, {kAway}, {VK_TAB, -VK_TAB}, {kBack}, {-VK_MENU}}, VK_LEFT},
      // Held down in the type list, then the field focused with the mouse: its repeat
      // reaches the field, its press did not. (Under Wine a key held across a window's
      // activation comes up, so the list stands for any window the key went down in.)
      {"a key held from before the field had the focus", IDC_ENTRY_TYPE, {{'B'}, {kFocusKey}, {'B'}, {-'B'}}, VK_LEFT},
      {"Print Screen, whose press never arrives", IDC_ENTRY_KEY, {{-VK_SNAPSHOT}}, VK_SNAPSHOT},
      // A key taken is no longer down: a later release of it alone is not taken.
      {"A taken, then B, then a release of A alone", IDC_ENTRY_KEY, {{'A', -'A'}, {'B', -'B'}, {-'A'}}, 'B'},
      // The focus gone and back: nothing counts as pressed here.
      {"away and back, then a release of Space alone", IDC_ENTRY_KEY, {{kAway}, {kBack}, {-VK_SPACE}}, VK_LEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t next = 0;
    int settled = 0;
    std::wstring shown;
    HWND focus = nullptr, keyField = nullptr;
    DialogDriver driver;
    driver.Then([&](HWND d, const SeenDialog&) {
      SetForegroundWindow(d);
      SetFocus(GetDlgItem(d, c.start));
      keyField = GetDlgItem(d, IDC_ENTRY_KEY);
      return true;
    });
    driver.ThenOnSame([&](HWND d, const SeenDialog&) {
      if (next < c.steps.size()) {
        const std::vector<int>& step = c.steps[next++];
        if (step[0] == kAway) {
          SetForegroundWindow(ui.owner);
        } else if (step[0] == kBack) {
          SetForegroundWindow(d);
          SetFocus(keyField);
        } else if (step[0] == kFocusKey) {
          SetFocus(keyField);
        } else {
          for (int key : step) SendKeys({key});
        }
        return false;
      }
      // A timer tick comes only once the keys sent before it have been handled.
      if (++settled < 3) return false;
      shown = ItemText(d, IDC_ENTRY_KEY);
      focus = GetFocus();
      return Press(d, IDC_ENTRY_OK);
    });
    entry.keyCode = 0x1234FF00 | VK_LEFT;
    EXPECT_EQ(Run(driver), IDOK);
    EXPECT_EQ(entry.keyCode, 0x1234FF00 | c.code) << "shown " << testing::PrintToString(shown);
    EXPECT_EQ(focus, keyField) << "the keys did not leave the focus in the key field";
  }
}

// Each case: a change made with the keyboard on the focused list or box, the fields
// it leaves enabled, and where the focus is afterwards: still on an enabled, visible
// control of the editor. An open drop-down list stays open.
TEST_F(InputEditor, TheFocusSurvivesTheEnableRules) {
  const int K = IDC_ENTRY_KEY, L = IDC_ENTRY_MODE, P = IDC_ENTRY_PRESS, R = IDC_ENTRY_RELEASE,
            F = IDC_ENTRY_RAPID, I = IDC_ENTRY_INTERVAL;
  const int kUntick = 0x10000;  // the box unticked by the program, the focus elsewhere
  const int kNoAction = 0x10001;  // no action chosen by the program, the focus elsewhere
  struct Case {
    const char* name;
    int mode;
    bool rapid;
    int start;
    std::vector<int> keys;
    std::vector<int> enabled;
    int focus;
    bool dropped;
  };
  const Case cases[] = {
      {"type list, down to a mouse button", 0, false, IDC_ENTRY_TYPE, {VK_DOWN, -VK_DOWN}, {L, F}, IDC_ENTRY_TYPE},
      {"type list, up to no action", 0, false, IDC_ENTRY_TYPE, {VK_UP, -VK_UP}, {}, IDC_ENTRY_TYPE},
      {"mode list, down to auto release", 0, false, L, {VK_DOWN, -VK_DOWN}, {K, L, P, F}, L},
      {"mode list, down twice", 0, false, L, {VK_DOWN, -VK_DOWN, VK_DOWN, -VK_DOWN}, {K, L, P, R, F}, L},
      {"mode list, up to none", 1, false, L, {VK_UP, -VK_UP}, {K, L, F}, L},
      {"mode list dropped down, down", 0, false, L, {VK_F4, -VK_F4, VK_DOWN, -VK_DOWN}, {K, L, P, F}, L, true},
      {"rapid-fire box ticked with space", 0, false, F, {VK_SPACE, -VK_SPACE}, {K, L, F, I}, F},
      {"rapid-fire box unticked with space", 0, true, F, {VK_SPACE, -VK_SPACE}, {K, L, F}, F},
      // The interval field has the focus as it is disabled: the next control takes it.
      {"the focused interval field disabled", 0, true, I, {kUntick}, {K, L, F}, K},
      // Every field goes at once: the fields after it in line go too, and the type list takes it.
      {"the focused press field disabled with every other", 2, true, P, {kNoAction}, {}, IDC_ENTRY_TYPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entry = PlainEntry(ACT_KEY, VK_LEFT);
    entry.mode = c.mode;
    entry.rapidFire = c.rapid;
    int settled = 0;
    bool sent = false, dropped = false, enabledFocus = false;
    HWND focus = nullptr, expected = nullptr;
    std::vector<int> enabled;
    DialogDriver driver;
    driver.Then([&](HWND d, const SeenDialog&) {
      SetForegroundWindow(d);
      SetFocus(GetDlgItem(d, c.start));
      expected = GetDlgItem(d, c.focus);
      return true;
    });
    driver.ThenOnSame([&](HWND d, const SeenDialog&) {
      if (!sent) {
        sent = true;
        if (c.keys[0] == kUntick) {
          HWND box = GetDlgItem(d, IDC_ENTRY_RAPID);
          SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
          SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_ENTRY_RAPID, BN_CLICKED), reinterpret_cast<LPARAM>(box));
        } else if (c.keys[0] == kNoAction) {
          Choose(d, IDC_ENTRY_TYPE, ACT_NONE);
        } else {
          for (int key : c.keys) SendKeys({key});
        }
        return false;
      }
      if (++settled < 3) return false;  // the keys sent before a tick are handled first
      focus = GetFocus();
      enabledFocus = focus && IsChild(d, focus) && IsWindowEnabled(focus) && IsWindowVisible(focus);
      dropped = SendDlgItemMessageW(d, IDC_ENTRY_MODE, CB_GETDROPPEDSTATE, 0, 0) != 0;
      enabled = EnabledFields(d);
      SendDlgItemMessageW(d, IDC_ENTRY_MODE, CB_SHOWDROPDOWN, FALSE, 0);
      return Press(d, IDC_ENTRY_CANCEL);
    });
    EXPECT_EQ(Run(driver), IDCANCEL);
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_TRUE(enabledFocus) << "the focus is on no enabled, visible control of the editor";
    EXPECT_EQ(focus, expected);
    EXPECT_EQ(dropped, c.dropped);
  }
}

TEST_F(InputEditor, EnterAndEscapeLeaveTheEditorOpen) {
  int ticks = 0;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    SetForegroundWindow(d);
    return GetFocus() == GetDlgItem(d, IDC_ENTRY_TYPE);
  });
  driver.ThenOnSame([&](HWND d, const SeenDialog&) {
    SendKeys({VK_RETURN, -VK_RETURN, VK_ESCAPE, -VK_ESCAPE});
    return true;
  });
  // Still open some ticks later: the keys were taken by the dialog manager and refused.
  driver.ThenOnSame([&](HWND d, const SeenDialog&) { return ++ticks == 10 && Press(d, IDC_ENTRY_CANCEL); });
  EXPECT_EQ(Run(driver), IDCANCEL);
  EXPECT_EQ(ticks, 10);
}

TEST_F(InputEditor, ATypeOrModeOutOfRangeSelectsNothingAndStoresZero) {
  entry.type = 16;
  entry.mode = -1;
  int typeSel = 0, modeSel = 0;
  std::vector<int> enabled;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    typeSel = static_cast<int>(SendDlgItemMessageW(d, IDC_ENTRY_TYPE, CB_GETCURSEL, 0, 0));
    modeSel = static_cast<int>(SendDlgItemMessageW(d, IDC_ENTRY_MODE, CB_GETCURSEL, 0, 0));
    enabled = EnabledFields(d);
    return Press(d, IDC_ENTRY_OK);
  });
  EXPECT_EQ(Run(driver), IDOK);
  EXPECT_EQ(typeSel, CB_ERR);
  EXPECT_EQ(modeSel, CB_ERR);
  EXPECT_EQ(enabled, (std::vector<int>{IDC_ENTRY_MODE, IDC_ENTRY_RAPID}));
  EXPECT_EQ(entry.type, 0);
  EXPECT_EQ(entry.mode, 0);
}

}  // namespace
