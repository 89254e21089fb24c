// The unit's popup menu from zorvelix.dll's menu 200, tracked at the cursor and used
// with the keyboard from inside its loop, and the commands it runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "plugin/HCZorvelUnit.h"
#include "support/DialogDriver.h"
#include "support/PlatformHooks.h"
#include "support/UiFixture.h"

namespace {

// The windows the code under test asks to bring to the foreground, in order.
std::vector<HWND> foregroundAsked;
ImportHook* foregroundHook = nullptr;
BOOL WINAPI RecordSetForeground(HWND window) {
  foregroundAsked.push_back(window);
  return reinterpret_cast<BOOL(WINAPI*)(HWND)>(foregroundHook->original())(window);
}

class PluginMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(ui.dll, nullptr);
    SetCursorPos(100, 100);
  }
  UiHost ui;
};

TEST_F(PluginMenu, DismissedGivesZeroAndAnyCommandOne) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int result;
    void (HCZorvelUnit::*fileCommand)(HWND);  // the command whose file dialog it shows, cancelled
    bool configDialog;  // the command shows the configuration dialog, cancelled
  };
  const Case cases[] = {
      {"dismissed", {VK_ESCAPE, -VK_ESCAPE}, 0, nullptr, false},
      {"コンフィグ", {VK_DOWN, -VK_DOWN, VK_RETURN, -VK_RETURN}, 1, nullptr, true},
      {"設定を保存", {VK_DOWN, -VK_DOWN, VK_DOWN, -VK_DOWN, VK_RETURN, -VK_RETURN}, 1, &HCZorvelUnit::SaveSettingsAs,
       false},
      {"設定を読み込む", {VK_UP, -VK_UP, VK_RETURN, -VK_RETURN}, 1, &HCZorvelUnit::LoadSettingsFrom, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HCZorvelUnit unit(ui.dll);
    // The save and the open dialog are told apart by their titles, as the command
    // called directly shows them.
    std::wstring fileTitle;
    if (c.fileCommand) {
      DialogDriver direct;
      direct.ThenCancelFile();
      (unit.*c.fileCommand)(ui.owner);
      ASSERT_EQ(direct.Seen().size(), 1u);
      fileTitle = direct.Seen()[0].title;
    }
    DialogDriver driver;
    driver.Then([&](HWND menu, const SeenDialog& seen) {
      if (!seen.menu) return false;
      for (int key : c.keys) SendKeys({key});
      return true;
    });
    if (c.fileCommand) driver.ThenCancelFile();
    if (c.configDialog) driver.Then([](HWND d, const SeenDialog& seen) {
      return seen.title == L"コンフィグ" && Press(d, IDCANCEL);
    });
    HWND owner = ui.owner;
    EXPECT_EQ(unit.ShowMenu(0, &owner), c.result);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Unexpected(), 0);
    if (c.fileCommand) {
      EXPECT_EQ(driver.Seen().back().title, fileTitle);
    }
    EXPECT_TRUE(unit.joystick.dispatch == &HCJoystick::DispatchNormal);
  }
}

// One value opens the configuration dialog as コンフィグ from the menu does, with no
// menu; every other value shows the menu. A second call while the dialog is open opens
// nothing more and brings the dialog forward.
TEST_F(PluginMenu, TheConfigValueOpensTheDialogWithoutTheMenu) {
  const struct {
    int32_t value;
    bool config;
  } cases[] = {
      // The value as hosts pass it, written out: a contract, not whatever the constant holds.
      {0, false}, {0x5A560301, false}, {0x5A5602FF, false}, {0x5A560200, false}, {0x03005A56, false},
      {0x5A560300, true},
  };
  HWND other = nullptr;
  ImportHook hook("user32.dll", "SetForegroundWindow", reinterpret_cast<void*>(&RecordSetForeground));
  foregroundHook = &hook;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    HCZorvelUnit unit(ui.dll);
    HWND owner = ui.owner;
    int again = -1;
    HWND front = nullptr, dialogSeen = nullptr;
    if (c.config) {
      // The user is in another window: the dialog, as the menu does, brings the owner
      // forward first, so it opens in front of it.
      other = CreateWindowExW(0, L"Static", L"other", WS_POPUP | WS_VISIBLE, 400, 300, 80, 40, nullptr, nullptr,
                              nullptr, nullptr);
      ASSERT_NE(other, nullptr);
      SetForegroundWindow(other);
      ASSERT_EQ(GetForegroundWindow(), other);
    }
    foregroundAsked.clear();
    std::vector<HWND> askedBefore;
    DialogDriver driver;
    driver.Then([&](HWND dialog, const SeenDialog& seen) {
      askedBefore = foregroundAsked;
      if (seen.menu) {
        SendKeys({VK_ESCAPE, -VK_ESCAPE});
        return true;
      }
      if (seen.title != L"コンフィグ") return false;
      dialogSeen = dialog;
      SetForegroundWindow(owner);
      again = unit.ShowMenu(kShowMenuConfig, &owner);
      front = GetForegroundWindow();
      return Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(unit.ShowMenu(c.value, &owner), c.config ? 1 : 0);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Unexpected(), 0);
    ASSERT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Seen()[0].menu, !c.config);
    if (!c.config) continue;
    EXPECT_EQ(askedBefore, std::vector<HWND>{owner});
    EXPECT_EQ(again, 0) << "a second dialog over the same unit";
    EXPECT_EQ(front, dialogSeen) << "the open dialog was not brought forward";
    EXPECT_TRUE(unit.joystick.dispatch == &HCJoystick::DispatchNormal);
  }
  foregroundHook = nullptr;
  if (other) DestroyWindow(other);
}

// A release from another thread may land after ShowMenu looked whether the unit was
// released and before the command's window counts among what is open: the command
// then shows nothing at all, as nothing would close it.
TEST_F(PluginMenu, ACommandAfterAReleaseShowsNothing) {
  struct Case {
    const char* name;
    void (*command)(HCZorvelUnit& unit, HWND owner);
  };
  const Case cases[] = {
      {"コンフィグ", [](HCZorvelUnit& unit, HWND owner) { unit.OpenConfigDialog(owner); }},
      {"設定を保存", [](HCZorvelUnit& unit, HWND owner) { unit.SaveSettingsAs(owner); }},
      {"設定を読み込む", [](HCZorvelUnit& unit, HWND owner) { unit.LoadSettingsFrom(owner); }},
      {"the result box", [](HCZorvelUnit& unit, HWND owner) { unit.ShowOutcome(1, owner, L"保存"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HCZorvelUnit unit(ui.dll);
    unit.openWindows.CloseAll();
    DialogDriver driver;
    c.command(unit, ui.owner);
    EXPECT_TRUE(driver.Seen().empty());
    EXPECT_EQ(driver.Unexpected(), 0);
    EXPECT_TRUE(unit.joystick.dispatch == &HCJoystick::DispatchNormal);
  }
}

TEST_F(PluginMenu, AModuleWithoutTheMenuShowsNothing) {
  HCZorvelUnit unit(GetModuleHandleW(nullptr));  // the test program holds no menu 200
  DialogDriver driver;
  HWND owner = ui.owner;
  EXPECT_EQ(unit.ShowMenu(0, &owner), 0);
  EXPECT_TRUE(driver.Seen().empty());
}

}  // namespace
