// zorvelix.dll's menu and configuration dialog end to end: the host calls ShowMenu
// through the virtual table, the user picks コンフィグ, and a button released on the
// virtual controller opens that input's editor from the running polling thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/common/HostWindow.h"
#include "hosts/common/TarnHost.h"
#include "hosts/common/VirtualPad.h"
#include "res/ResourceIds.h"
#include "support/DialogDriver.h"
#include "support/TestFiles.h"

namespace {

TEST(HostedMenu, AControllerReleaseInTheConfigurationDialogOpensItsEditor) {
  HostWindow window;
  ASSERT_TRUE(window.Create(L"zorvelix menu host"));
  VirtualPad pad;
  ASSERT_TRUE(pad.Load(ProgramFolder()));
  pad.Reset();
  int device = pad.AddDevice();
  TempFolder folder;
  std::wstring dll = folder.Path(L"zorvelix.dll");
  folder.Path(L"zorvelix.cfg");
  ASSERT_TRUE(CopyFileW((ProgramFolder() + L"zorvelix.dll").c_str(), dll.c_str(), FALSE));
  TarnLibrary library;
  ASSERT_TRUE(library.Load(dll));
  TarnUnit unit(library.CreateTarnDll(0));
  window.KeepForeground();
  ASSERT_EQ(unit.Start(window.Handle()), 1);

  int ticks = 0;
  DialogDriver driver;
  driver.Then([](HWND, const SeenDialog& seen) {
    if (!seen.menu) return false;
    SendKeys({VK_DOWN, -VK_DOWN, VK_RETURN, -VK_RETURN});
    return true;
  });
  driver.Then([&](HWND, const SeenDialog& seen) {
    if (seen.title != L"コンフィグ") return false;
    pad.SetButton(device, 3, true);  // input 7: pressed and held asks for nothing
    return true;
  });
  driver.ThenOnSame([&](HWND, const SeenDialog&) {
    if (++ticks < 6) return false;  // some passes of the polling thread
    pad.SetButton(device, 3, false);
    return true;
  });
  driver.Then([](HWND editor, const SeenDialog& seen) {
    return seen.title == L"入力(ボタン3)" && Press(editor, IDC_ENTRY_CANCEL);
  });
  driver.Then([](HWND dialog, const SeenDialog& seen) { return seen.title == L"コンフィグ" && Press(dialog, IDCANCEL); });
  HWND owner = window.Handle();
  EXPECT_EQ(unit.Call(SLOT_SHOW_MENU, 0, Arg(&owner)), 1u);
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(driver.Unexpected(), 0);
  std::vector<std::wstring> titles;
  for (const SeenDialog& seen : driver.Seen()) titles.push_back(seen.title);
  EXPECT_EQ(titles, (std::vector<std::wstring>{L"", L"コンフィグ", L"コンフィグ", L"入力(ボタン3)", L"コンフィグ"}));
  EXPECT_EQ(unit.Stop(), 1);
  EXPECT_EQ(unit.unbalancedCalls, 0);
  library.ReleaseTarnDll(unit.Pointer());
}

}  // namespace
