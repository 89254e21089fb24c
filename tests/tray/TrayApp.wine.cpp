// zorvelix-host's window on the test's own thread, hosting the real zorvelix.dll from a
// folder of the test's, with every notification-area call recorded: the icon, its
// tooltip and callback, the icon brought back for a new taskbar, the program's menu
// as each state offers it, and the end that removes the icon and lets the library go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/DialogDriver.h"
#include "support/PlatformHooks.h"
#include "support/TestFiles.h"
#include "tray/LogonRun.h"
#include "tray/PluginHost.h"
#include "tray/TrayApp.h"
#include "vjoy/VirtualControllers.h"

namespace {

struct NotifyCall {
  DWORD message;
  UINT flags;
  HWND window;
  UINT id;
  UINT callback;
  HICON icon;
  std::wstring tip;
};

std::vector<NotifyCall> notified;
BOOL shellKnowsTheIcon = FALSE;  // NIM_ADD is refused for an icon the shell still has
BOOL shellRefusesChanges = FALSE;  // NIM_MODIFY fails

BOOL WINAPI RecordNotify(DWORD message, PNOTIFYICONDATAW data) {
  notified.push_back({message, data->uFlags, data->hWnd, data->uID, data->uCallbackMessage, data->hIcon,
                      (data->uFlags & NIF_TIP) ? data->szTip : L""});
  if (message == NIM_MODIFY && shellRefusesChanges) return FALSE;
  return message == NIM_ADD ? !shellKnowsTheIcon : TRUE;
}

// A file beside the test program.
std::wstring Beside(const wchar_t* name) {
  WCHAR self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

// Drops what the window's end posted, WM_QUIT among it, which a later test's modal
// loop must not meet.
void DropQueuedMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

const WCHAR kRunningTip[] = L"ゾルベル 1.0.1a 動作中";
const WCHAR kStoppedTip[] = L"ゾルベル 1.0.1a 停止中";
const WCHAR kCommand[] = L"\"C:\\zorvelix\\zorvelix-host.exe\" \"C:\\pads\\zorvelix.dll\"";

struct MenuItem {
  UINT id;
  std::wstring text;
  UINT state;  // kChecked, kGrayed or 0; nothing for a separator
};
const UINT kChecked = 1, kGrayed = 2;

class TrayAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No controller: one an earlier test left plugged in would type into the menus.
    VjReset();
    notified.clear();
    shellKnowsTheIcon = FALSE;
    RemoveLogonCommand();
    dll = folder.Path(L"zorvelix.dll");
    cfg = folder.Path(L"zorvelix.cfg");
    ASSERT_TRUE(CopyFileW(Beside(L"zorvelix.dll").c_str(), dll.c_str(), FALSE));
    ASSERT_EQ(host.Open(dll), FAULT_NONE);
    module = GetModuleHandleW(dll.c_str());
    ASSERT_NE(module, nullptr);
    app = new TrayApp(host, L"zorvelix-host-test", kCommand);
    ASSERT_TRUE(app->Create(GetModuleHandleW(nullptr)));
    window = app->Window();
  }

  void TearDown() override {
    delete app;
    host.Close();
    RemoveLogonCommand();
    DropQueuedMessages();
  }

  // The icon as the program hands it to the shell, with this tooltip.
  void ExpectIcon(const NotifyCall& call, DWORD message, const std::wstring& tip) {
    EXPECT_EQ(call.message, message);
    EXPECT_EQ(call.flags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(call.window, window);
    EXPECT_EQ(call.id, 1u);
    EXPECT_EQ(call.callback, TrayApp::kIconMessage);
    EXPECT_EQ(call.icon, LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, 32, 32, LR_SHARED));
    EXPECT_NE(call.icon, nullptr);
    EXPECT_EQ(Utf8(call.tip), Utf8(tip));
  }

  std::vector<MenuItem> Menu() {
    std::vector<MenuItem> items;
    HMENU menu = app->BuildMenu();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      WCHAR text[64] = {};
      MENUITEMINFOW info = {};
      info.cbSize = sizeof info;
      info.fMask = MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_FTYPE;
      info.dwTypeData = text;
      info.cch = 63;
      GetMenuItemInfoW(menu, i, TRUE, &info);
      bool separator = (info.fType & MFT_SEPARATOR) != 0;
      UINT state = ((info.fState & MFS_CHECKED) ? kChecked : 0) | ((info.fState & MFS_GRAYED) ? kGrayed : 0);
      items.push_back({separator ? 0 : info.wID, text, separator ? 0 : state});
    }
    DestroyMenu(menu);
    return items;
  }

  void ExpectMenu(const std::vector<MenuItem>& expected) {
    std::vector<MenuItem> items = Menu();
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].id, expected[i].id) << i;
      EXPECT_EQ(Utf8(items[i].text), Utf8(expected[i].text)) << i;
      EXPECT_EQ(items[i].state, expected[i].state) << i;
    }
  }

  ImportHook notify{"shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(&RecordNotify)};
  TempFolder folder;
  std::wstring dll, cfg;
  PluginHost host;
  HMODULE module = nullptr;
  TrayApp* app = nullptr;
  HWND window = nullptr;  // the program's window, kept for comparisons once it is gone
};

TEST_F(TrayAppTest, IconShowsTheUnitsIconNameVersionAndState) {
  ASSERT_EQ(notified.size(), 1u);
  ExpectIcon(notified[0], NIM_ADD, kRunningTip);
  EXPECT_TRUE(app->Running()) << "started, with or without a controller";

  const struct {
    int command;
    const WCHAR* tip;  // null: the command is not offered in that state, nothing changes
  } steps[] = {
      {TrayApp::CMD_PAUSE, kStoppedTip},
      {TrayApp::CMD_PAUSE, nullptr},
      {TrayApp::CMD_RESUME, kRunningTip},
      {TrayApp::CMD_RESUME, nullptr},
  };
  for (const auto& step : steps) {
    notified.clear();
    app->Run(step.command);
    if (!step.tip) {
      EXPECT_TRUE(notified.empty()) << step.command;
      continue;
    }
    ASSERT_EQ(notified.size(), 1u) << step.command;
    EXPECT_EQ(notified[0].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(notified[0].flags, static_cast<UINT>(NIF_TIP));
    EXPECT_EQ(notified[0].window, window);
    EXPECT_EQ(Utf8(notified[0].tip), Utf8(step.tip));
  }
}

TEST_F(TrayAppTest, NewTaskbarGetsTheIconAgain) {
  const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  app->Run(TrayApp::CMD_PAUSE);
  notified.clear();
  SendMessageW(window, taskbarCreated, 0, 0);
  ASSERT_EQ(notified.size(), 1u);
  ExpectIcon(notified[0], NIM_ADD, kStoppedTip);

  // A shell that still knows the icon refuses to add it again; it is updated instead.
  shellKnowsTheIcon = TRUE;
  notified.clear();
  SendMessageW(window, taskbarCreated, 0, 0);
  ASSERT_EQ(notified.size(), 2u);
  ExpectIcon(notified[0], NIM_ADD, kStoppedTip);
  ExpectIcon(notified[1], NIM_MODIFY, kStoppedTip);
}

TEST_F(TrayAppTest, EndRemovesTheIconSavesAndLetsTheLibraryGo) {
  ASSERT_FALSE(Exists(cfg));
  notified.clear();
  app->Run(TrayApp::CMD_EXIT);
  ASSERT_EQ(notified.size(), 1u);
  EXPECT_EQ(notified[0].message, static_cast<DWORD>(NIM_DELETE));
  EXPECT_EQ(notified[0].window, window);
  EXPECT_EQ(notified[0].id, 1u);
  EXPECT_TRUE(app->Ended());
  EXPECT_TRUE(Exists(cfg));
  EXPECT_EQ(host.Unit(), nullptr);
  EXPECT_EQ(GetModuleHandleW(dll.c_str()), nullptr) << "the library is still loaded";
  EXPECT_FALSE(IsWindow(window));
  MSG quit;
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the program's loop would go on";

  // Nothing comes back once it has ended.
  notified.clear();
  app->Run(TrayApp::CMD_RESUME);
  app->Run(TrayApp::CMD_EXIT);
  EXPECT_TRUE(notified.empty());
}

TEST_F(TrayAppTest, WindowClosedOrSessionEndedEndsAsTheExitItemDoes) {
  const UINT messages[] = {WM_CLOSE, WM_ENDSESSION};
  for (UINT message : messages) {
    if (!app) {
      ASSERT_EQ(host.Open(dll), FAULT_NONE);
      app = new TrayApp(host, L"zorvelix-host-test", kCommand);
      ASSERT_TRUE(app->Create(GetModuleHandleW(nullptr)));
    }
    window = app->Window();
    DeleteFileW(cfg.c_str());
    notified.clear();
    SendMessageW(window, message, TRUE, 0);
    ASSERT_EQ(notified.size(), 1u) << message;
    EXPECT_EQ(notified[0].message, static_cast<DWORD>(NIM_DELETE)) << message;
    EXPECT_TRUE(Exists(cfg)) << message;
    EXPECT_EQ(GetModuleHandleW(dll.c_str()), nullptr) << message;
    delete app;
    app = nullptr;
  }
}

TEST_F(TrayAppTest, MenuOffersWhatEachStateAllows) {
  const std::wstring logon = L"ログオン時に起動(&L)", exit = L"終了(&X)";
  ExpectMenu({{TrayApp::CMD_PAUSE, L"一時停止(&P)", 0}, {TrayApp::CMD_LOGON, logon, 0}, {0, L"", 0},
              {TrayApp::CMD_EXIT, exit, 0}});
  app->Run(TrayApp::CMD_LOGON);
  std::wstring stored;
  ASSERT_TRUE(ReadLogonCommand(&stored));
  EXPECT_EQ(Utf8(stored), Utf8(kCommand));
  ExpectMenu({{TrayApp::CMD_PAUSE, L"一時停止(&P)", 0}, {TrayApp::CMD_LOGON, logon, kChecked}, {0, L"", 0},
              {TrayApp::CMD_EXIT, exit, 0}});

  // A value of another copy of the program is not this one's: unchecked, and taken over.
  ASSERT_TRUE(WriteLogonCommand(L"\"D:\\other\\zorvelix-host.exe\""));
  app->Run(TrayApp::CMD_PAUSE);
  ExpectMenu({{TrayApp::CMD_RESUME, L"再開(&R)", 0}, {TrayApp::CMD_LOGON, logon, 0}, {0, L"", 0},
              {TrayApp::CMD_EXIT, exit, 0}});
  app->Run(TrayApp::CMD_LOGON);
  ASSERT_TRUE(ReadLogonCommand(&stored));
  EXPECT_EQ(Utf8(stored), Utf8(kCommand));
  app->Run(TrayApp::CMD_LOGON);
  EXPECT_FALSE(ReadLogonCommand(&stored)) << Utf8(stored);
}

// The unit's menu opens from a left click on the icon; while its configuration dialog
// is open the program's menu offers no pause or resume, since a start reads the file.
TEST_F(TrayAppTest, LeftClickOpensTheUnitsMenuAndItsDialog) {
  std::vector<MenuItem> during;
  {
    DialogDriver driver;
    driver.Then([](HWND, const SeenDialog& seen) {
      if (!seen.menu) return false;
      SendKeys({VK_DOWN, -VK_DOWN, VK_RETURN, -VK_RETURN});  // コンフィグ
      return true;
    });
    driver.Then([&](HWND dialog, const SeenDialog& seen) {
      if (seen.title != L"コンフィグ") return false;
      during = Menu();
      return Press(dialog, IDCANCEL);
    });
    SendMessageW(window, TrayApp::kIconMessage, 1, WM_LBUTTONUP);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Unexpected(), 0);
  }
  ASSERT_EQ(during.size(), 4u);
  EXPECT_EQ(during[0].id, static_cast<UINT>(TrayApp::CMD_PAUSE));
  EXPECT_EQ(during[0].state, kGrayed);
  EXPECT_EQ(Menu()[0].state, 0u) << "offered again once the dialog is closed";
  EXPECT_FALSE(app->Ended());
}

// What the program calls when, on a plug-in that notes its calls: a pause stops and
// saves, every end stops, saves and only then releases, a start answering 0 still
// counts as started.
TEST(TrayAppCalls, StopsAndSavesBeforeTheUnitIsReleased) {
  notified.clear();
  shellKnowsTheIcon = FALSE;
  ImportHook notify("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(&RecordNotify));
  const std::wstring path = Beside(L"zvrecording.dll");
  HMODULE recorder = LoadLibraryW(path.c_str());
  ASSERT_NE(recorder, nullptr);
  typedef const char*(__cdecl * TakeFn)();
  TakeFn take = reinterpret_cast<TakeFn>(reinterpret_cast<void*>(GetProcAddress(recorder, "TakeRecordedCalls")));
  ASSERT_NE(take, nullptr);
  take();
  {
    PluginHost host;
    ASSERT_EQ(host.Open(path), FAULT_NONE);
    TrayApp app(host, L"zorvelix-host-calls", L"");
    ASSERT_TRUE(app.Create(GetModuleHandleW(nullptr)));
    EXPECT_STREQ(take(), "GetName GetInfo GetIcon Start(0)");
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(Utf8(notified[0].tip), Utf8(L"記録 2.3.4b 動作中"));
    EXPECT_EQ(notified[0].icon, LoadIconW(nullptr, IDI_APPLICATION));

    HWND window = app.Window();
    const struct {
      const char* what;
      UINT message;  // sent to the window; 0: the command below is run instead
      WPARAM wParam;
      LPARAM lParam;
      int command;
      const char* calls;
    } steps[] = {
        {"pause", 0, 0, 0, TrayApp::CMD_PAUSE, "Stop Save"},
        {"resume", 0, 0, 0, TrayApp::CMD_RESUME, "Start(0)"},
        {"left click", TrayApp::kIconMessage, 1, WM_LBUTTONUP, 0, "ShowMenu"},
        {"session may end", WM_QUERYENDSESSION, 0, 0, 0, "Save"},
        {"session goes on", WM_ENDSESSION, FALSE, 0, 0, ""},
        {"exit", 0, 0, 0, TrayApp::CMD_EXIT, "Stop Save Release"},
        {"after the end", 0, 0, 0, TrayApp::CMD_RESUME, ""},
    };
    for (const auto& step : steps) {
      if (step.message) SendMessageW(window, step.message, step.wParam, step.lParam);
      else app.Run(step.command);
      EXPECT_STREQ(take(), step.calls) << step.what;
    }
  }
  EXPECT_STREQ(take(), "");
  FreeLibrary(recorder);
  DropQueuedMessages();
}

// The recording plug-in's own functions, for the tests below.
struct Recorder {
  typedef const char*(__cdecl* TakeFn)();
  typedef void(__cdecl* SetMenuActionFn)(void(__cdecl*)(HWND));
  Recorder() : path(Beside(L"zvrecording.dll")), module(LoadLibraryW(path.c_str())) {
    take = reinterpret_cast<TakeFn>(reinterpret_cast<void*>(GetProcAddress(module, "TakeRecordedCalls")));
    setMenuAction =
        reinterpret_cast<SetMenuActionFn>(reinterpret_cast<void*>(GetProcAddress(module, "SetMenuAction")));
    if (take) take();
  }
  ~Recorder() {
    if (setMenuAction) setMenuAction(nullptr);
    FreeLibrary(module);
    DropQueuedMessages();
  }
  std::wstring path;
  HMODULE module;
  TakeFn take = nullptr;
  SetMenuActionFn setMenuAction = nullptr;
};

// The program keeps the answer of every Save it makes (a pause, the session's question,
// the end) where what tells the user can read it.
TEST(TrayAppCalls, TheAnswerOfEachSaveIsKept) {
  ImportHook notify("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(&RecordNotify));
  Recorder recorder;
  typedef void(__cdecl * SetSaveAnswerFn)(int);
  SetSaveAnswerFn setSaveAnswer =
      reinterpret_cast<SetSaveAnswerFn>(reinterpret_cast<void*>(GetProcAddress(recorder.module, "SetSaveAnswer")));
  ASSERT_NE(setSaveAnswer, nullptr);
  PluginHost host;
  ASSERT_EQ(host.Open(recorder.path), FAULT_NONE);
  TrayApp app(host, L"zorvelix-host-calls", L"");
  ASSERT_TRUE(app.Create(GetModuleHandleW(nullptr)));
  EXPECT_EQ(host.LastSave(), 1) << "no save yet";
  const struct {
    const char* what;
    int answer;    // what the unit's Save answers during the step
    UINT message;  // sent to the window; 0: the command below is run instead
    int command;
    int kept;      // LastSave afterwards
  } steps[] = {
      {"pause, not saved", 0, 0, TrayApp::CMD_PAUSE, 0},
      {"resume, no save", 1, 0, TrayApp::CMD_RESUME, 0},
      {"pause, saved", 1, 0, TrayApp::CMD_PAUSE, 1},
      {"session may end, not saved", 0, WM_QUERYENDSESSION, 0, 0},
      {"session may end, saved", 1, WM_QUERYENDSESSION, 0, 1},
      {"exit, not saved", 0, 0, TrayApp::CMD_EXIT, 0},
  };
  for (const auto& step : steps) {
    setSaveAnswer(step.answer);
    if (step.message) SendMessageW(app.Window(), step.message, 0, 0);
    else app.Run(step.command);
    EXPECT_EQ(host.LastSave(), step.kept) << step.what;
  }
  setSaveAnswer(1);
}

// What happened inside the unit's menu, seen from there.
struct InsideMenu {
  TrayApp* app = nullptr;
  bool pauseGrayed = false;
  bool windowKeptWhileOpen = false;
  LRESULT queryAnswer = 0;
} inside;

// The user clicks the icon again while the unit's menu is open, then the program is
// asked to end, and the icon is clicked and the session's end asked about once more.
void __cdecl ClickThenEnd(HWND owner) {
  SendMessageW(owner, TrayApp::kIconMessage, 1, WM_LBUTTONUP);
  HMENU menu = inside.app->BuildMenu();
  inside.pauseGrayed = (GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED) != 0;
  DestroyMenu(menu);
  SendMessageW(owner, WM_CLOSE, 0, 0);
  inside.windowKeptWhileOpen = IsWindow(owner) != FALSE;
  SendMessageW(owner, TrayApp::kIconMessage, 1, WM_LBUTTONUP);
  inside.queryAnswer = SendMessageW(owner, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
}

// An end asked for under the unit's menu releases the unit at once, touches it no more,
// and leaves the window, which the menu is on, until the menu has returned.
TEST(TrayAppCalls, EndWhileTheUnitsMenuIsOpenWaitsForTheMenu) {
  notified.clear();
  shellKnowsTheIcon = FALSE;
  ImportHook notify("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(&RecordNotify));
  Recorder recorder;
  ASSERT_NE(recorder.take, nullptr);
  ASSERT_NE(recorder.setMenuAction, nullptr);
  PluginHost host;
  ASSERT_EQ(host.Open(recorder.path), FAULT_NONE);
  TrayApp app(host, L"zorvelix-host-calls", L"");
  ASSERT_TRUE(app.Create(GetModuleHandleW(nullptr)));
  HWND window = app.Window();
  recorder.take();
  inside = InsideMenu();
  inside.app = &app;
  recorder.setMenuAction(&ClickThenEnd);
  SendMessageW(window, TrayApp::kIconMessage, 1, WM_LBUTTONUP);
  EXPECT_STREQ(recorder.take(), "ShowMenu ShowMenu Stop Save Release");
  EXPECT_TRUE(inside.pauseGrayed) << "the inner click ended the menu's state";
  EXPECT_TRUE(inside.windowKeptWhileOpen);
  EXPECT_EQ(inside.queryAnswer, TRUE);
  EXPECT_TRUE(app.Ended());
  EXPECT_FALSE(IsWindow(window)) << "the window outlived the menu";
}

HHOOK refusingHook = nullptr;
LRESULT CALLBACK RefuseWindows(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) return 1;
  return CallNextHookEx(refusingHook, code, wParam, lParam);
}

// No window, no program: the unit is not started for a window that is not there.
TEST(TrayAppCalls, NoWindowIsReportedAndNothingStarts) {
  ImportHook notify("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(&RecordNotify));
  notified.clear();
  Recorder recorder;
  ASSERT_NE(recorder.take, nullptr);
  PluginHost host;
  ASSERT_EQ(host.Open(recorder.path), FAULT_NONE);
  {
    TrayApp app(host, L"zorvelix-host-calls", L"");
    refusingHook = SetWindowsHookExW(WH_CBT, RefuseWindows, nullptr, GetCurrentThreadId());
    ASSERT_NE(refusingHook, nullptr);
    bool created = app.Create(GetModuleHandleW(nullptr));
    UnhookWindowsHookEx(refusingHook);
    EXPECT_FALSE(created);
    EXPECT_EQ(app.Window(), nullptr);
    EXPECT_STREQ(recorder.take(), "");
  }
  // The program then ends: the unit is let go of, and its settings are not written.
  EXPECT_STREQ(recorder.take(), "Release");
  EXPECT_TRUE(notified.empty());
}

// A tooltip is changed only on an icon that is shown, and says whether the shell took it.
TEST(TrayIcon, TipChangesOnlyAnIconTheShellShows) {
  ImportHook notify("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(&RecordNotify));
  shellKnowsTheIcon = FALSE;
  const struct {
    const char* what;
    bool add;       // Add before the change
    BOOL refuses;   // the shell refuses the change
    bool changed;
    size_t calls;   // Shell_NotifyIconW calls made by the change
  } cases[] = {
      {"never added", false, FALSE, false, 0},
      {"shown", true, FALSE, true, 1},
      {"refused by the shell", true, TRUE, false, 1},
  };
  for (const auto& c : cases) {
    TrayIcon icon;
    icon.Init(GetDesktopWindow(), TrayApp::kIconMessage, nullptr);
    if (c.add) ASSERT_TRUE(icon.Add(L"tip")) << c.what;
    notified.clear();
    shellRefusesChanges = c.refuses;
    EXPECT_EQ(icon.SetTip(L"other"), c.changed) << c.what;
    shellRefusesChanges = FALSE;
    EXPECT_EQ(notified.size(), c.calls) << c.what;
  }
  notified.clear();
}

}  // namespace
