// The configuration dialog on template 300 from zorvelix.dll, run modally over a
// joystick on the virtual controller, driven from inside its loop: row labels
// clicked, controller inputs released, the input editor it opens, OK and Cancel.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/HCOpenWindows.h"
#include "res/ResourceIds.h"
#include "support/DialogDriver.h"
#include "support/JoystickFixture.h"
#include "support/MappingEntries.h"
#include "support/TestFiles.h"
#include "support/UiFixture.h"
#include "ui/EditRequest.h"
#include "ui/HCDlgConfig.h"
#include "ui/HCDlgExtended.h"

namespace {

class ConfigDialog : public JoystickTest {
 protected:
  void SetUp() override {
    JoystickTest::SetUp();
    ASSERT_NE(ui.dll, nullptr);
    info.table.pollInterval = 16;
  }
  // Runs the dialog over `info` and the joystick with the driver's steps.
  INT_PTR Run(DialogDriver& driver) {
    HCDlgConfig dialog(&info, &joystick);
    INT_PTR result = dialog.DoModal(ui.dll, ui.owner);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Unexpected(), 0);
    EXPECT_EQ(joystick.configDialog, nullptr);
    EXPECT_TRUE(joystick.dispatch == &HCJoystick::DispatchNormal);
    return result;
  }
  // Runs the dialog as the unit's menu does, inside a call of `unitWindows`, which a
  // release ends; the dispatch is not checked, as the unit hands it back itself.
  INT_PTR RunReleasable(DialogDriver& driver, HCOpenWindows& unitWindows) {
    INT_PTR result;
    {
      HCOpenWindows::Scope call(unitWindows, HCOpenWindows::DIALOGS, ui.owner);
      HCDlgConfig dialog(&info, &joystick, &unitWindows);
      result = dialog.DoModal(ui.dll, ui.owner);
    }
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Unexpected(), 0);
    return result;
  }
  // A pass of the joystick over the live table, as the polling thread runs it.
  void Controller(uint32_t mask) {
    Hold(mask);
    joystick.Sample(&info.table, &state);
  }
  std::vector<std::wstring> Titles(const DialogDriver& driver) {
    std::vector<std::wstring> titles;
    for (const SeenDialog& seen : driver.Seen()) titles.push_back(seen.title);
    return titles;
  }

  UiHost ui;
  HCZorvelInfo info;
};

TEST_F(ConfigDialog, ShowsTheWholeTableAndTakesOverDispatch) {
  MappingEntry* e = info.table.entries;
  e[5].rapidFire = 1;  // button 1: left mouse button, by default
  e[7].type = ACT_CURSOR_LEFT;
  e[7].moveAmount = 10;
  e[7].mode = MODE_AUTORELEASE;
  e[9].type = ACT_CURSOR_POS;
  e[9].posX = 100;
  e[9].posY = 200;
  e[9].mode = MODE_AUTOREPEAT;
  e[9].pressTime = 200;
  e[9].releaseTime = 300;
  e[15].type = 99;
  info.table.pollInterval = 5;
  MappingTable before = info.table;
  std::vector<std::wstring> labels, actions, modes;
  std::vector<bool> ticked, boxEnabled;
  std::wstring devices, poll;
  int deviceSel = -1;
  LRESULT pollLength = 0;
  bool swapped = false;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    for (int i = 0; i < 16; ++i) {
      labels.push_back(ItemText(d, IDC_ROW_LABEL + i));
      actions.push_back(ItemText(d, IDC_ROW_ACTION + i));
      modes.push_back(ItemText(d, IDC_ROW_MODE + i));
      ticked.push_back(SendDlgItemMessageW(d, IDC_ROW_RAPID + i, BM_GETCHECK, 0, 0) == BST_CHECKED);
      boxEnabled.push_back(IsWindowEnabled(GetDlgItem(d, IDC_ROW_RAPID + i)));
    }
    devices = ListTexts(GetDlgItem(d, IDC_DEVICE_LIST));
    deviceSel = static_cast<int>(SendDlgItemMessageW(d, IDC_DEVICE_LIST, CB_GETCURSEL, 0, 0));
    poll = ItemText(d, IDC_POLL_TIME);
    pollLength = SendDlgItemMessageW(d, IDC_POLL_TIME, EM_GETLIMITTEXT, 0, 0);
    swapped = joystick.configDialog && static_cast<HCDlgConfig*>(joystick.configDialog)->hwnd == d &&
              joystick.dispatch == &HCJoystick::DispatchConfiguring;
    return Press(d, IDCANCEL);
  });
  EXPECT_EQ(Run(driver), IDCANCEL);
  EXPECT_EQ(Titles(driver), std::vector<std::wstring>{L"コンフィグ"});
  const std::vector<std::wstring> wantLabels = {L"←",       L"→",       L"↑",       L"↓",       L"ボタン00", L"ボタン01",
                                                L"ボタン02", L"ボタン03", L"ボタン04", L"ボタン05", L"ボタン06", L"ボタン07",
                                                L"ボタン08", L"ボタン09", L"ボタン10", L"ボタン11"};
  EXPECT_EQ(labels, wantLabels);
  ASSERT_EQ(actions.size(), 16u);
  EXPECT_EQ(actions[0], L"キーボード <Left>");
  EXPECT_EQ(actions[4], L"キーボード <リターン>");
  EXPECT_EQ(actions[5], L"マウス左ボタン");
  EXPECT_EQ(actions[7], L"カーソル左移動 移動:10");
  EXPECT_EQ(actions[9], L"カーソル位置 X:100 Y:200");
  EXPECT_EQ(actions[10], L"動作無し");
  EXPECT_EQ(actions[15], L"無効な動作(99)");
  EXPECT_EQ(modes[0], L"無し");
  EXPECT_EQ(modes[7], L"自動離 押:1000 離:1000");
  EXPECT_EQ(modes[9], L"自動離押 押:200 離:300");
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(ticked[i], i == 5) << i;
    EXPECT_FALSE(boxEnabled[i]) << i;
  }
  EXPECT_EQ(devices, L"コントローラ0 (zvjoy virtual controller)|");  // the one virtual controller
  EXPECT_EQ(deviceSel, 0);
  EXPECT_EQ(poll, L"10");
  EXPECT_EQ(pollLength, 3) << "the digits of 100, the longest polling time";
  EXPECT_TRUE(swapped);
  EXPECT_EQ(std::memcmp(&before, &info.table, sizeof before), 0) << "Cancel stores nothing";
}

// Clicking a row label opens that row's editor; its OK stores the entry at once, so
// the dialog's Cancel keeps it; only the controller choice and polling time stay.
TEST_F(ConfigDialog, ALabelClickOpensItsEditorAndCancelKeepsTheEdit) {
  info.table.deviceIndex = 0;
  std::wstring row3;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    SetDlgItemTextW(d, IDC_POLL_TIME, L"50");
    ClickLabel(d, 3);
    return true;
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"入力(↓)") return false;
    Choose(d, IDC_ENTRY_TYPE, ACT_WHEEL_UP);
    return Press(d, IDC_ENTRY_OK);
  });
  driver.Then([&](HWND d, const SeenDialog&) {
    row3 = ItemText(d, IDC_ROW_ACTION + 3);
    // Once that editor has closed, the next click opens the next one.
    ClickLabel(d, 2);
    return true;
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"入力(↑)") return false;
    return Press(d, IDC_ENTRY_CANCEL);
  });
  driver.Then([&](HWND d, const SeenDialog&) { return Press(d, IDCANCEL); });
  EXPECT_EQ(Run(driver), IDCANCEL);
  EXPECT_EQ(Titles(driver), (std::vector<std::wstring>{L"コンフィグ", L"入力(↓)", L"コンフィグ", L"入力(↑)", L"コンフィグ"}));
  EXPECT_EQ(row3, L"マウスホイール上");
  EXPECT_EQ(info.table.entries[3].type, ACT_WHEEL_UP);
  EXPECT_EQ(info.table.pollInterval, 16);
}

// The unit released from inside the editor, just after its OK: what the editor gave
// back is not stored, as the table may be gone.
TEST_F(ConfigDialog, AReleaseAfterTheEditorsOkStoresNothing) {
  HCOpenWindows unitWindows;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    ClickLabel(d, 3);
    return true;
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"入力(↓)") return false;
    Choose(d, IDC_ENTRY_TYPE, ACT_WHEEL_UP);
    SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_ENTRY_OK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_ENTRY_OK)));
    unitWindows.CloseAll();
    return true;
  });
  MappingTable before = info.table;
  EXPECT_EQ(RunReleasable(driver, unitWindows), IDCANCEL);
  EXPECT_EQ(std::memcmp(&before.entries, &info.table.entries, sizeof before.entries), 0);
}

// The unit released while the dialog is open, and an OK that comes after: the dialog
// ends as cancelled and stores nothing, as the table may be gone.
TEST_F(ConfigDialog, AnOkAfterTheReleaseStoresNothing) {
  HCOpenWindows unitWindows;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    SetDlgItemTextW(d, IDC_POLL_TIME, L"50");
    unitWindows.CloseAll();
    SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
    return true;
  });
  MappingTable before = info.table;
  EXPECT_EQ(RunReleasable(driver, unitWindows), IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, &info.table, sizeof before), 0);
}

// A release on the controller asks for that input's editor; presses and holds ask for
// nothing; a second request while an editor is open is dropped, and stays dropped.
TEST_F(ConfigDialog, AControllerReleaseOpensTheEditorForThatInput) {
  int quietTicks = 0;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    Controller(1u << 1);  // held over passes: nothing
    Controller(1u << 1);
    Controller(1u << 1 | 1u << 0 | 1u << 5);
    Controller(1u << 1);  // left and button 1 released in one pass: two requests
    PostEditRequest(d, kInputCount + 1);  // out of range: nothing
    PostEditRequest(d, -1);
    return true;
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"入力(←)") return false;
    Controller(0);  // released while the editor is open: dropped
    return Press(d, IDC_ENTRY_CANCEL);
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    // Nothing else opens once the editor has closed, nor for inputs out of range
    // asked for while no editor runs.
    if (seen.title != L"コンフィグ") return false;
    if (quietTicks == 0) {
      PostEditRequest(d, kInputCount);
      PostEditRequest(d, -1);
    }
    return ++quietTicks == 10 && Press(d, IDOK);
  });
  MappingTable before = info.table;
  EXPECT_EQ(Run(driver), IDOK);
  EXPECT_EQ(Titles(driver), (std::vector<std::wstring>{L"コンフィグ", L"入力(←)", L"コンフィグ"}));
  EXPECT_EQ(std::memcmp(&before.entries, &info.table.entries, sizeof before.entries), 0);
  EXPECT_EQ(Sent(), Calls{}) << "no output while the dialog has dispatch";
}

// Inputs 16 to 19 have no row; their editor opens from the controller and its OK
// changes the entry.
TEST_F(ConfigDialog, ButtonsTwelveToFifteenAreEditedWithoutARow) {
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    Controller(1u << 17);
    Controller(0);
    return true;
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"入力(ボタン13)") return false;
    Choose(d, IDC_ENTRY_TYPE, ACT_MOUSE_MIDDLE);
    return Press(d, IDC_ENTRY_OK);
  });
  driver.Then([&](HWND d, const SeenDialog&) { return Press(d, IDOK); });
  EXPECT_EQ(Run(driver), IDOK);
  EXPECT_EQ(info.table.entries[17].type, ACT_MOUSE_MIDDLE);
}

TEST_F(ConfigDialog, OkStoresTheControllerChoiceAndThePollingTime) {
  struct Case {
    const wchar_t* typed;
    int32_t deviceIndex;
    int32_t poll;
    int32_t device;
  };
  const Case cases[] = {
      {L"5", 0, 10, 0}, {L"", 0, 10, 0}, {L"100", 0, 100, 0}, {L"250", 0, 100, 0}, {L"42", 0, 42, 0},
      {L"42", 3, 42, 3},  // no controller 3: listed as away, selected, kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed " << testing::PrintToString(std::wstring(c.typed)) << " device "
                                    << c.deviceIndex);
    info.table.deviceIndex = c.deviceIndex;
    info.table.pollInterval = 30;
    int selected = 0;
    DialogDriver driver;
    driver.Then([&](HWND d, const SeenDialog&) {
      selected = static_cast<int>(SendDlgItemMessageW(d, IDC_DEVICE_LIST, CB_GETCURSEL, 0, 0));
      SetDlgItemTextW(d, IDC_POLL_TIME, c.typed);
      return Press(d, IDOK);
    });
    EXPECT_EQ(Run(driver), IDOK);
    EXPECT_EQ(selected, c.deviceIndex == 0 ? 0 : 1);
    EXPECT_EQ(info.table.pollInterval, c.poll);
    EXPECT_EQ(info.table.deviceIndex, c.device);
  }
}

// The list holds the controllers the platform's joystick functions answer for (the
// virtual ones here), each named after its id and product, and always the table's
// choice, selected: named as away when no controller answers for it.
TEST_F(ConfigDialog, TheDeviceListNamesTheControllersThatAnswerAndTheChoice) {
  struct Case {
    const char* what;
    std::vector<int32_t> extra;  // ids of controllers beside the fixture's id 0, the first named "Stick 1"
    int32_t deviceIndex;
    const wchar_t* names;
    int selected;
  };
  const Case cases[] = {
      {"the first", {1}, 0, L"コントローラ0 (Pad)|コントローラ1 (Stick 1)|", 0},
      {"three", {1, 2}, 2, L"コントローラ0 (Pad)|コントローラ1 (Stick 1)|コントローラ2|", 2},
      {"the choice away", {}, 2, L"コントローラ0 (Pad)|コントローラ2 (未接続)|", 1},
      {"the choice away after two", {1}, 5, L"コントローラ0 (Pad)|コントローラ1 (Stick 1)|コントローラ5 (未接続)|", 2},
      {"the choice past a gap", {3}, 3, L"コントローラ0 (Pad)|コントローラ3 (Stick 1)|", 1},
      {"an index no controller has", {}, -1, L"コントローラ0 (Pad)|コントローラ-1 (未接続)|", 1},
  };
  VjSetProductName(pad, L"Pad");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> added;
    for (int32_t id : c.extra) {
      added.push_back(VjAddDevice());
      VjSetJoystickId(added.back(), id);
      VjSetProductName(added.back(), added.size() == 1 ? L"Stick 1" : L"");
    }
    info.table.deviceIndex = c.deviceIndex;
    std::wstring devices;
    int selected = 0;
    DialogDriver driver;
    driver.Then([&](HWND d, const SeenDialog&) {
      devices = ListTexts(GetDlgItem(d, IDC_DEVICE_LIST));
      selected = static_cast<int>(SendDlgItemMessageW(d, IDC_DEVICE_LIST, CB_GETCURSEL, 0, 0));
      return Press(d, IDCANCEL);
    });
    EXPECT_EQ(Run(driver), IDCANCEL);
    EXPECT_EQ(devices, c.names);
    EXPECT_EQ(selected, c.selected);
    for (int device : added) VjUnplug(device);
  }
}

// The chosen controller unplugged: opening the dialog and confirming it keeps the
// choice, in the table and in the file saved after.
TEST_F(ConfigDialog, OkKeepsAChosenControllerThatIsAway) {
  VjAddDevice();  // id 1
  info.table.deviceIndex = 2;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) { return Press(d, IDOK); });
  EXPECT_EQ(Run(driver), IDOK);
  EXPECT_EQ(info.table.deviceIndex, 2);
  TempFolder folder;
  std::wstring path = folder.Path(L"zorvelix.cfg");
  ASSERT_EQ(info.SaveFile(path.c_str()), 1);
  Bytes bytes;
  ASSERT_TRUE(ReadBytes(path, &bytes));
  ASSERT_EQ(bytes.size(), kSettingsFileSizeV2);  // the extension block travels with every save
  int32_t saved = -1;
  std::memcpy(&saved, bytes.data() + 16, sizeof saved);  // the table's first field, after the header
  EXPECT_EQ(saved, 2);
}

// OK with another controller chosen moves the joystick to it at once: the first one's
// connection is released and its button types nothing; the chosen one's types.
TEST_F(ConfigDialog, OkWithAnotherControllerMovesToIt) {
  int second = VjAddDevice();
  info.table.entries[4] = PlainEntry(ACT_KEY, kKeyA);
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    SendDlgItemMessageW(d, IDC_DEVICE_LIST, CB_SETCURSEL, 1, 0);
    return Press(d, IDOK);
  });
  EXPECT_EQ(Run(driver), IDOK);
  EXPECT_EQ(info.table.deviceIndex, 1);
  VjDeviceInfo first, chosen;
  ASSERT_TRUE(VjGetInfo(pad, &first));
  ASSERT_TRUE(VjGetInfo(second, &chosen));
  EXPECT_EQ(first.liveObjects, 0);
  EXPECT_EQ(chosen.liveObjects, 1);
  EXPECT_EQ(joystick.onChosen, 1);
  Controller(0);
  VjSetButton(pad, 0, 1);
  joystick.Sample(&info.table, &state);
  EXPECT_EQ(Sent(), Calls{});
  VjSetButton(second, 0, 1);
  joystick.Sample(&info.table, &state);
  EXPECT_EQ(Sent(), One(KeyDown(kKeyA, kScanA)));
}

// A dialog object that goes while still bound gets no WM_DESTROY of its own: it hands
// dispatch back as it goes, so no pass asks a dialog that is gone.
TEST_F(ConfigDialog, AnObjectThatGoesWhileBoundHandsDispatchBack) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  {
    HCDlgConfig dialog(&info, &joystick);
    ASSERT_EQ(dialog.Attach(window), 1);
    joystick.SetDispatchConfiguring(&dialog);
  }
  EXPECT_EQ(joystick.configDialog, nullptr);
  EXPECT_TRUE(joystick.dispatch == &HCJoystick::DispatchNormal);
  EXPECT_FALSE(IsWindow(window));
}


// The extended dialog lists inputs 20 to 43 in order with the summaries of their
// entries; a label's click edits that entry in the dialog's copy.
TEST_F(ConfigDialog, TheExtendedDialogShowsInputsTwentyToFortyThree) {
  info.table.entries[36].type = ACT_CURSOR_LEFT;
  info.table.entries[36].rapidFire = 1;
  info.table.entries[43].mode = MODE_AUTORELEASE;
  std::vector<std::wstring> labels, actions, modes;
  std::vector<bool> ticked;
  std::wstring edited;
  MappingTable whileOpen;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) { return Press(d, IDC_EXTENDED); });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"拡張入力") return false;
    for (int r = 0; r < kExtendedCount; ++r) {
      labels.push_back(ItemText(d, IDC_ROW_LABEL + r));
      actions.push_back(ItemText(d, IDC_ROW_ACTION + r));
      modes.push_back(ItemText(d, IDC_ROW_MODE + r));
      ticked.push_back(SendDlgItemMessageW(d, IDC_ROW_RAPID + r, BM_GETCHECK, 0, 0) == BST_CHECKED);
    }
    ClickLabel(d, 0);
    return true;
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"入力(ボタン16)") return false;
    Choose(d, IDC_ENTRY_TYPE, ACT_WHEEL_UP);
    return Press(d, IDC_ENTRY_OK);
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"拡張入力") return false;
    edited = ItemText(d, IDC_ROW_ACTION + 0);
    whileOpen = info.table;
    return Press(d, IDCANCEL);
  });
  driver.Then([&](HWND d, const SeenDialog&) { return Press(d, IDCANCEL); });
  MappingTable before = info.table;
  EXPECT_EQ(Run(driver), IDCANCEL);
  std::vector<std::wstring> wantLabels;
  for (int n = 16; n < 28; ++n) wantLabels.push_back(L"ボタン" + std::to_wstring(n));
  for (const wchar_t* name : {L"十字キー←", L"十字キー→", L"十字キー↑", L"十字キー↓", L"Z軸-", L"Z軸+", L"X回転-",
                              L"X回転+", L"Y回転-", L"Y回転+", L"Z回転-", L"Z回転+"})
    wantLabels.push_back(name);
  EXPECT_EQ(labels, wantLabels);
  ASSERT_EQ(actions.size(), size_t(kExtendedCount));
  EXPECT_EQ(actions[0], L"動作無し");
  EXPECT_EQ(actions[12], L"キーボード <Left>");
  EXPECT_EQ(actions[15], L"キーボード <Down>");
  EXPECT_EQ(actions[16], L"カーソル左移動 移動:10");
  EXPECT_EQ(modes[23], L"自動離 押:1000 離:1000");
  for (int r = 0; r < kExtendedCount; ++r) EXPECT_EQ(ticked[r], r == 16) << r;
  EXPECT_EQ(edited, L"マウスホイール上");
  EXPECT_EQ(std::memcmp(&before, &whileOpen, sizeof before), 0) << "edits are kept aside";
  EXPECT_EQ(std::memcmp(&before, &info.table, sizeof before), 0);
}

// Where the edits of entries 20 to 43 end up: stored only by both dialogs' OK, the first
// row's and the last's as any other. An entry no one edited keeps what the table holds
// when OK comes (a Start by the host meanwhile may have read it anew).
TEST_F(ConfigDialog, ExtendedEditsAreStoredByBothOks) {
  struct Case {
    const char* name;
    int row;
    const wchar_t* title;
    int extendedButton;
    int configButton;
    bool stored;
  };
  const Case cases[] = {
      {"OK, OK", 13, L"入力(十字キー→)", IDOK, IDOK, true},
      {"OK, Cancel", 13, L"入力(十字キー→)", IDOK, IDCANCEL, false},
      {"Cancel, OK", 13, L"入力(十字キー→)", IDCANCEL, IDOK, false},
      {"the first row, OK, OK", 0, L"入力(ボタン16)", IDOK, IDOK, true},
      {"the last row, OK, OK", kExtendedCount - 1, L"入力(Z回転+)", IDOK, IDOK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HCZorvelInfo fresh;
    info.table = fresh.table;
    const int index = kFileInputCount + c.row;
    const int untouched = c.row == 0 ? index + 1 : kFileInputCount;  // not edited, changed underneath
    MappingTable beforeOk;
    DialogDriver driver;
    driver.Then([&](HWND d, const SeenDialog&) { return Press(d, IDC_EXTENDED); });
    driver.Then([&](HWND d, const SeenDialog&) {
      ClickLabel(d, c.row);
      return true;
    });
    driver.Then([&](HWND d, const SeenDialog& seen) {
      if (seen.title != c.title) return false;
      Choose(d, IDC_ENTRY_TYPE, ACT_MOUSE_RIGHT);
      return Press(d, IDC_ENTRY_OK);
    });
    driver.Then([&](HWND d, const SeenDialog& seen) {
      if (seen.title != L"拡張入力") return false;
      return Press(d, c.extendedButton);
    });
    driver.Then([&](HWND d, const SeenDialog& seen) {
      if (seen.title != L"コンフィグ") return false;
      beforeOk = info.table;
      info.table.entries[untouched].keyCode = 'U';
      return Press(d, c.configButton);
    });
    EXPECT_EQ(Run(driver), c.configButton);
    EXPECT_EQ(beforeOk.entries[index].type, fresh.table.entries[index].type) << "nothing stored before the OK";
    MappingTable want = fresh.table;
    want.entries[untouched].keyCode = 'U';
    if (c.stored) want.entries[index].type = ACT_MOUSE_RIGHT;
    EXPECT_EQ(std::memcmp(info.table.entries, want.entries, sizeof want.entries), 0);
  }
}

// The extended and stick dialogs open from their buttons alone: not over an editor, not
// over the extended dialog, not once the unit is released.
TEST_F(ConfigDialog, TheExtendedAndStickButtonsOpenOneDialogAtATime) {
  enum InTheWay { NOTHING, AN_EDITOR, THE_EXTENDED_DIALOG, A_RELEASE };
  const struct {
    const char* name;
    int button;
    const wchar_t* title;
    InTheWay inTheWay;
  } cases[] = {{"extended, nothing in the way", IDC_EXTENDED, L"拡張入力", NOTHING},
               {"extended, an editor runs", IDC_EXTENDED, L"拡張入力", AN_EDITOR},
               {"extended, the extended dialog runs", IDC_EXTENDED, L"拡張入力", THE_EXTENDED_DIALOG},
               {"extended, the unit was released", IDC_EXTENDED, L"拡張入力", A_RELEASE},
               {"sticks, nothing in the way", IDC_STICKS, L"スティック設定", NOTHING},
               {"sticks, an editor runs", IDC_STICKS, L"スティック設定", AN_EDITOR},
               {"sticks, the unit was released", IDC_STICKS, L"スティック設定", A_RELEASE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HCOpenWindows unitWindows;
    if (c.inTheWay == A_RELEASE) unitWindows.CloseAll();
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, ui.dll, nullptr);
    ASSERT_NE(window, nullptr);
    int opened = 0;
    DialogDriver driver;
    driver.Then([&](HWND d, const SeenDialog& seen) {
      if (seen.title != c.title) return false;
      ++opened;
      return Press(d, IDCANCEL);
    });
    {
      HCDlgConfig config(&info, &joystick, &unitWindows);
      ASSERT_EQ(config.Attach(window), 1);
      for (int i = 0; i < kExtendedCount; ++i) config.kept[i] = info.table.entries[kFileInputCount + i];
      for (int p = 0; p < kStickCount; ++p) config.keptSticks[p] = info.table.sticks[p];
      HCDlgExtended running(&config, 0);
      if (c.inTheWay == AN_EDITOR) config.editing = 1;
      if (c.inTheWay == THE_EXTENDED_DIALOG) config.extended = &running;
      SendMessageW(window, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
      EXPECT_EQ(config.extended, c.inTheWay == THE_EXTENDED_DIALOG ? &running : nullptr);
      EXPECT_EQ(config.editing, c.inTheWay == AN_EDITOR ? 1 : 0);
      config.extended = nullptr;
    }
    EXPECT_EQ(opened, c.inTheWay == NOTHING ? 1 : 0);
    EXPECT_EQ(driver.Unexpected(), 0);
  }
}

// EditEntry answers whether the entry changed: 1 for the editor's OK, 0 for its Cancel,
// for an entry of the twenty (stored at once) and one kept aside for OK.
TEST_F(ConfigDialog, EditEntryAnswersWhetherTheEntryChanged) {
  const struct {
    int index;
    int button;
  } cases[] = {{16, IDC_ENTRY_OK}, {16, IDC_ENTRY_CANCEL}, {21, IDC_ENTRY_OK}, {21, IDC_ENTRY_CANCEL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + (c.button == IDC_ENTRY_OK ? " OK" : " Cancel"));
    HCZorvelInfo fresh;
    info.table = fresh.table;
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, ui.dll, nullptr);
    ASSERT_NE(window, nullptr);
    DialogDriver driver;
    driver.Then([&](HWND d, const SeenDialog& seen) {
      if (seen.title.compare(0, 3, L"入力(") != 0) return false;
      Choose(d, IDC_ENTRY_TYPE, ACT_WHEEL_UP);
      return Press(d, c.button);
    });
    HCDlgConfig config(&info, &joystick);
    ASSERT_EQ(config.Attach(window), 1);
    for (int i = 0; i < kExtendedCount; ++i) config.kept[i] = info.table.entries[kFileInputCount + i];
    const bool ok = c.button == IDC_ENTRY_OK;
    EXPECT_EQ(config.EditEntry(c.index), ok ? 1 : 0);
    EXPECT_TRUE(driver.Done());
    const MappingEntry& now = c.index < kFileInputCount ? info.table.entries[c.index] : config.kept[c.index - kFileInputCount];
    EXPECT_EQ(now.type, ok ? ACT_WHEEL_UP : fresh.table.entries[c.index].type);
    EXPECT_EQ(config.keptEdits, ok && c.index >= kFileInputCount ? 1u << (c.index - kFileInputCount) : 0u);
  }
}

// Press to edit reaches all 44 inputs, over whichever dialog is on top: the twenty
// are stored at once, the others kept with the copy of the dialog on top.
TEST_F(ConfigDialog, ARequestForAnyInputOpensItsEditorOnTop) {
  HWND config = nullptr, extended = nullptr, firstOwner = nullptr, secondOwner = nullptr;
  std::wstring row18;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog&) {
    config = d;
    PostEditRequest(d, 40);  // as the controller asks, with only this dialog open
    return true;
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"入力(Y回転-)") return false;
    firstOwner = GetWindow(d, GW_OWNER);
    Choose(d, IDC_ENTRY_TYPE, ACT_WHEEL_DOWN);
    return Press(d, IDC_ENTRY_OK);
  });
  driver.Then([&](HWND d, const SeenDialog&) { return Press(d, IDC_EXTENDED); });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"拡張入力") return false;
    extended = d;
    row18 = ItemText(d, IDC_ROW_ACTION + 20);  // the edit kept above shows here
    Controller(1u << 2);
    Controller(0);  // up released
    return true;
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"入力(↑)") return false;
    secondOwner = GetWindow(d, GW_OWNER);
    Choose(d, IDC_ENTRY_TYPE, ACT_MOUSE_MIDDLE);
    return Press(d, IDC_ENTRY_OK);
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"拡張入力") return false;
    PostEditRequest(config, 43);
    return true;
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"入力(Z回転+)") return false;
    Choose(d, IDC_ENTRY_TYPE, ACT_MOUSE_LEFT);
    return Press(d, IDC_ENTRY_OK);
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"拡張入力") return false;
    return Press(d, IDOK);
  });
  driver.Then([&](HWND d, const SeenDialog&) { return Press(d, IDOK); });
  EXPECT_EQ(Run(driver), IDOK);
  EXPECT_EQ(firstOwner, config);
  EXPECT_EQ(secondOwner, extended);
  EXPECT_EQ(row18, L"マウスホイール下");
  EXPECT_EQ(info.table.entries[2].type, ACT_MOUSE_MIDDLE);
  EXPECT_EQ(info.table.entries[40].type, ACT_WHEEL_DOWN);
  EXPECT_EQ(info.table.entries[43].type, ACT_MOUSE_LEFT);
  EXPECT_EQ(Sent(), Calls{}) << "no output while the dialogs have dispatch";
}

// Rows of inputs the pad lacks are drawn grey and still open their editor.
TEST_F(ConfigDialog, RowsOfInputsThePadLacksAreGreyedAndEditable) {
  HCDlgConfig config(&info, &joystick);
  for (int i = 0; i < kExtendedCount; ++i) config.kept[i] = info.table.entries[kFileInputCount + i];
  // A pad without the hat and the Rx and Ry axes.
  uint64_t available = ((uint64_t(1) << kInputCount) - 1) & ~(uint64_t(0xF) << 32) & ~(uint64_t(0xF) << 38);
  HCDlgExtended dialog(&config, available);
  config.extended = &dialog;  // as the configuration dialog's button runs it
  std::vector<COLORREF> labelText, actionText, modeText;
  std::vector<bool> enabled;
  DialogDriver driver;
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"拡張入力") return false;
    HDC dc = CreateCompatibleDC(nullptr);
    for (int r = 0; r < kExtendedCount; ++r) {
      SendMessageW(d, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_ROW_LABEL + r)));
      labelText.push_back(GetTextColor(dc));
      SendMessageW(d, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_ROW_ACTION + r)));
      actionText.push_back(GetTextColor(dc));
      SendMessageW(d, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_ROW_MODE + r)));
      modeText.push_back(GetTextColor(dc));
      enabled.push_back(IsWindowEnabled(GetDlgItem(d, IDC_ROW_LABEL + r)) != FALSE);
    }
    DeleteDC(dc);
    ClickLabel(d, 12);  // the hat's left, which this pad lacks
    return true;
  });
  driver.Then([&](HWND d, const SeenDialog& seen) {
    if (seen.title != L"入力(十字キー←)") return false;
    return Press(d, IDC_ENTRY_CANCEL);
  });
  driver.Then([&](HWND d, const SeenDialog&) { return Press(d, IDCANCEL); });
  EXPECT_EQ(dialog.DoModal(ui.dll, ui.owner), IDCANCEL);
  EXPECT_TRUE(driver.Done());
  ASSERT_EQ(labelText.size(), size_t(kExtendedCount));
  for (int r = 0; r < kExtendedCount; ++r) {
    SCOPED_TRACE(r);
    bool lacking = !(available >> (kFileInputCount + r) & 1);
    EXPECT_EQ(lacking, (r >= 12 && r < 16) || (r >= 18 && r < 22));
    // The others keep the platform's own colour.
    EXPECT_EQ(labelText[r] == GetSysColor(COLOR_GRAYTEXT), lacking);
    EXPECT_EQ(actionText[r] == GetSysColor(COLOR_GRAYTEXT), lacking);
    EXPECT_EQ(modeText[r] == GetSysColor(COLOR_GRAYTEXT), lacking);
    EXPECT_TRUE(enabled[r]);
  }
}

}  // namespace
