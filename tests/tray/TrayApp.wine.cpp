// zorvelix-host's window on the test's own thread, hosting the real zorvelix.dll from a
// folder of the test's, with every notification-area call recorded: the icon, its
// tooltip and callback, the greyed icon while paused, the notes, the icon brought back
// for a new taskbar, the program's menu as each state offers it, the configuration
// dialog opened without the unit's menu, and the end that removes the icon and lets the
// library go.
#include <gtest/gtest.h>

#include <algorithm>

#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/DialogDriver.h"
#include "support/PlatformHooks.h"
#include "support/TestFiles.h"
#include "res/Version.h"
#include "tray/ControllerName.h"
#include "tray/GreyIcon.h"
#include "tray/HostSettings.h"
#include "tray/LogonRun.h"
#include "tray/PluginHost.h"
#include "tray/TrayApp.h"
#include "tray/TrayText.h"
#include "vjoy/VirtualControllers.h"

namespace {

// joyGetDevCapsW as the program finds it, by name in the system's winmm: answered by
// `caps` while this lives.
typedef MMRESULT(WINAPI* CapsFn)(UINT_PTR id, LPJOYCAPSW caps, UINT size);
CapsFn scriptedCaps = nullptr;
void* realGetProcAddress = nullptr;
FARPROC WINAPI LookUpScripted(HMODULE module, LPCSTR name) {
  if (reinterpret_cast<uintptr_t>(name) > 0xFFFF && std::strcmp(name, "joyGetDevCapsW") == 0)
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(scriptedCaps));
  return reinterpret_cast<FARPROC(WINAPI*)(HMODULE, LPCSTR)>(realGetProcAddress)(module, name);
}
class CapsHook {
 public:
  explicit CapsHook(CapsFn caps) : hook("kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(&LookUpScripted)) {
    scriptedCaps = caps;
    realGetProcAddress = hook.original();
  }
 private:
  ImportHook hook;
};

struct NotifyCall {
  DWORD message;
  UINT flags;
  HWND window;
  UINT id;
  UINT callback;
  HICON icon;
  std::wstring tip;
  DWORD infoFlags;
  std::wstring infoTitle, info;
  bool windowThere;  // the shell knows the icon by its window: still there at the call
};

std::vector<NotifyCall> notified;
BOOL shellKnowsTheIcon = FALSE;  // NIM_ADD is refused for an icon the shell still has
BOOL shellRefusesChanges = FALSE;  // NIM_MODIFY fails

BOOL WINAPI RecordNotify(DWORD message, PNOTIFYICONDATAW data) {
  bool note = (data->uFlags & NIF_INFO) != 0;
  notified.push_back({message, data->uFlags, data->hWnd, data->uID, data->uCallbackMessage, data->hIcon,
                      (data->uFlags & NIF_TIP) ? data->szTip : L"", note ? data->dwInfoFlags : 0,
                      note ? data->szInfoTitle : L"", note ? data->szInfo : L"", IsWindow(data->hWnd) != FALSE});
  if (message == NIM_MODIFY && shellRefusesChanges) return FALSE;
  return message == NIM_ADD ? !shellKnowsTheIcon : TRUE;
}

// The program's message boxes, answered at once; one box may ask for バージョン情報 again
// from inside, as a user could from the menu while it shows.
struct Box {
  HWND owner;
  std::wstring text, caption;
  UINT flags;
};
std::vector<Box> boxes;
TrayApp* askAgainFromBox = nullptr;

int WINAPI RecordBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) {
  boxes.push_back({owner, text ? text : L"", caption ? caption : L"", flags});
  if (TrayApp* app = askAgainFromBox) {
    askAgainFromBox = nullptr;
    app->Run(TrayApp::CMD_ABOUT);
  }
  return IDOK;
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

// The unit's name and version as res/Version.h gives them.
const WCHAR kRunningTip[] = L"" ZV_PRODUCT_NAME " " ZV_VERSION_TEXT " 動作中 - コントローラ待ち";
const WCHAR kStoppedTip[] = L"" ZV_PRODUCT_NAME " " ZV_VERSION_TEXT " 停止中";

// The user's remembered choices: the first-start note already seen, unless a test
// forgets it.
void ForgetHostSettings() { RegDeleteKeyW(HKEY_CURRENT_USER, kHostSettingsKey); }
void ResetHostSettings() {
  ForgetHostSettings();
  WriteHostFlag(kFirstStartShownValue, true);
}

// Runs this thread's messages until `done` or `ms`.
template <class Done>
bool PumpUntil(Done done, DWORD ms = 3000) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  }
  return true;
}
const WCHAR kCommand[] = L"\"C:\\zorvelix\\zorvelix-host.exe\" \"C:\\pads\\zorvelix.dll\"";
// A step that runs the thread's messages for longer than a double click may take.
const UINT kWaitOutDoubleClick = WM_USER + 99;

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
    ResetHostSettings();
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
    ForgetHostSettings();
    DropQueuedMessages();
  }

  // The icon as the program hands it to the shell, with this tooltip.
  void ExpectIcon(const NotifyCall& call, DWORD message, const std::wstring& tip, HICON paused = nullptr) {
    EXPECT_EQ(call.message, message);
    EXPECT_EQ(call.flags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(call.window, window);
    EXPECT_EQ(call.id, 1u);
    EXPECT_EQ(call.callback, TrayApp::kIconMessage);
    EXPECT_EQ(call.icon, paused ? paused : LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, 32, 32, LR_SHARED));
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
    bool paused;       // the greyed icon
  } steps[] = {
      {TrayApp::CMD_PAUSE, kStoppedTip, true},
      {TrayApp::CMD_PAUSE, nullptr, true},
      {TrayApp::CMD_RESUME, kRunningTip, false},
      {TrayApp::CMD_RESUME, nullptr, false},
  };
  ASSERT_NE(app->PausedIcon(), app->RunningIcon());
  for (const auto& step : steps) {
    notified.clear();
    app->Run(step.command);
    if (!step.tip) {
      EXPECT_TRUE(notified.empty()) << step.command;
      continue;
    }
    ASSERT_EQ(notified.size(), 1u) << step.command;
    EXPECT_EQ(notified[0].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(notified[0].flags, static_cast<UINT>(NIF_ICON | NIF_TIP));
    EXPECT_EQ(notified[0].window, window);
    EXPECT_EQ(notified[0].icon, step.paused ? app->PausedIcon() : app->RunningIcon());
    EXPECT_EQ(Utf8(notified[0].tip), Utf8(step.tip));
  }
}

TEST_F(TrayAppTest, NewTaskbarGetsTheIconAgain) {
  const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  app->Run(TrayApp::CMD_PAUSE);
  notified.clear();
  SendMessageW(window, taskbarCreated, 0, 0);
  ASSERT_EQ(notified.size(), 1u);
  ExpectIcon(notified[0], NIM_ADD, kStoppedTip, app->PausedIcon());

  // A shell that still knows the icon refuses to add it again; it is updated instead.
  shellKnowsTheIcon = TRUE;
  notified.clear();
  SendMessageW(window, taskbarCreated, 0, 0);
  ASSERT_EQ(notified.size(), 2u);
  ExpectIcon(notified[0], NIM_ADD, kStoppedTip, app->PausedIcon());
  ExpectIcon(notified[1], NIM_MODIFY, kStoppedTip, app->PausedIcon());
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

  // Nothing comes back once it has ended, and no choice is taken.
  ImportHook box("user32.dll", "MessageBoxW", reinterpret_cast<void*>(&RecordBox));
  boxes.clear();
  notified.clear();
  for (int command : {TrayApp::CMD_RESUME, TrayApp::CMD_PAUSE, TrayApp::CMD_CONFIG, TrayApp::CMD_LOGON,
                      TrayApp::CMD_NOTES, TrayApp::CMD_ABOUT, TrayApp::CMD_EXIT})
    app->Run(command);
  EXPECT_TRUE(notified.empty());
  EXPECT_TRUE(boxes.empty());
  std::wstring stored;
  EXPECT_FALSE(ReadLogonCommand(&stored));
  EXPECT_TRUE(ReadHostFlag(kShowNotesValue, true));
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
  const MenuItem config = {TrayApp::CMD_CONFIG, L"コンフィグ(&C)...", 0}, line = {0, L"", 0},
                 about = {TrayApp::CMD_ABOUT, L"バージョン情報(&A)...", 0}, exit = {TrayApp::CMD_EXIT, L"終了(&X)", 0};
  const MenuItem pause = {TrayApp::CMD_PAUSE, L"一時停止(&P)", 0}, resume = {TrayApp::CMD_RESUME, L"再開(&R)", 0};
  const std::wstring logon = L"ログオン時に起動(&L)", notes = L"通知を表示する(&N)";
  ExpectMenu({config, line, pause, {TrayApp::CMD_LOGON, logon, 0}, {TrayApp::CMD_NOTES, notes, kChecked}, about,
              line, exit});
  app->Run(TrayApp::CMD_LOGON);
  std::wstring stored;
  ASSERT_TRUE(ReadLogonCommand(&stored));
  EXPECT_EQ(Utf8(stored), Utf8(kCommand));
  ExpectMenu({config, line, pause, {TrayApp::CMD_LOGON, logon, kChecked}, {TrayApp::CMD_NOTES, notes, kChecked},
              about, line, exit});

  // A value of another copy of the program is not this one's: unchecked, and taken over.
  ASSERT_TRUE(WriteLogonCommand(L"\"D:\\other\\zorvelix-host.exe\""));
  app->Run(TrayApp::CMD_PAUSE);
  app->Run(TrayApp::CMD_NOTES);
  ExpectMenu({config, line, resume, {TrayApp::CMD_LOGON, logon, 0}, {TrayApp::CMD_NOTES, notes, 0}, about, line,
              exit});
  EXPECT_FALSE(ReadHostFlag(kShowNotesValue, true)) << "the notes setting is remembered";
  app->Run(TrayApp::CMD_LOGON);
  ASSERT_TRUE(ReadLogonCommand(&stored));
  EXPECT_EQ(Utf8(stored), Utf8(kCommand));
  app->Run(TrayApp::CMD_LOGON);
  EXPECT_FALSE(ReadLogonCommand(&stored)) << Utf8(stored);

  // A program started anew reads the setting back; choosing it again turns it on.
  delete app;
  app = nullptr;
  ASSERT_EQ(host.Open(dll), FAULT_NONE);
  app = new TrayApp(host, L"zorvelix-host-test", kCommand);
  ASSERT_TRUE(app->Create(GetModuleHandleW(nullptr)));
  EXPECT_EQ(Menu()[4].state, 0u);
  app->Run(TrayApp::CMD_NOTES);
  EXPECT_EQ(Menu()[4].state, kChecked);
  EXPECT_TRUE(ReadHostFlag(kShowNotesValue, false));
}

// An icon's colour pixels, top row first, as 0xAARRGGBB.
struct Image {
  LONG width = 0, height = 0;
  std::vector<DWORD> pixels;
};
BITMAPINFO PixelFormat(LONG width, LONG height) {
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  return format;
}
Image ReadIcon(HICON icon) {
  Image image;
  ICONINFO info = {};
  if (!GetIconInfo(icon, &info)) return image;
  BITMAP shape = {};
  GetObjectW(info.hbmColor, sizeof shape, &shape);
  image.width = shape.bmWidth;
  image.height = shape.bmHeight;
  BITMAPINFO format = PixelFormat(shape.bmWidth, shape.bmHeight);
  image.pixels.resize(static_cast<size_t>(shape.bmWidth) * shape.bmHeight);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, info.hbmColor, 0, shape.bmHeight, image.pixels.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return image;
}

// The paused icon is the unit's own, greyed: another image of the same size.
TEST_F(TrayAppTest, PausedIconIsAGreyedCopyOfTheSameSize) {
  Image running = ReadIcon(app->RunningIcon()), paused = ReadIcon(app->PausedIcon());
  EXPECT_EQ(running.width, 32);
  EXPECT_EQ(paused.width, running.width);
  EXPECT_EQ(paused.height, running.height);
  ASSERT_EQ(paused.pixels.size(), running.pixels.size());
  EXPECT_NE(paused.pixels, running.pixels);
  size_t coloured = 0;
  for (size_t i = 0; i < paused.pixels.size(); ++i) {
    DWORD p = paused.pixels[i];
    EXPECT_EQ(p >> 24, running.pixels[i] >> 24) << "the shape is kept: " << i;
    BYTE r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (r != g || g != b) ++coloured;
  }
  EXPECT_EQ(coloured, 0u) << "grey";
}

// The screen DCs GreyedCopy takes and gives back, and GetDIBits failing when asked to.
int dcsHeld = 0;
bool pixelsUnreadable = false;
ImportHook *getDCHook = nullptr, *releaseDCHook = nullptr, *getDibitsHook = nullptr;
HDC WINAPI CountGetDC(HWND window) {
  HDC dc = reinterpret_cast<HDC(WINAPI*)(HWND)>(getDCHook->original())(window);
  dcsHeld += dc != nullptr;
  return dc;
}
int WINAPI CountReleaseDC(HWND window, HDC dc) {
  --dcsHeld;
  return reinterpret_cast<int(WINAPI*)(HWND, HDC)>(releaseDCHook->original())(window, dc);
}
int WINAPI MaybeGetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  if (pixelsUnreadable) return 0;
  typedef int(WINAPI * Fn)(HDC, HBITMAP, UINT, UINT, LPVOID, LPBITMAPINFO, UINT);
  return reinterpret_cast<Fn>(getDibitsHook->original())(dc, bitmap, start, lines, bits, info, usage);
}

// Each pixel greyed to its luminance lifted halfway to white, its alpha kept: black,
// white, a half-transparent colour and an opaque one, by the value each must give. The
// DC it takes it gives back; pixels it could not read give no copy.
TEST(GreyIcon, EachPixelIsItsLuminanceHalfwayToWhite) {
  const DWORD before[] = {0xFF000000, 0xFFFFFFFF, 0x80123456, 0xFFF78E75};
  const DWORD after[] = {0xFF7F7F7F, 0xFFFFFFFF, 0x80969696, 0xFFD4D4D4};
  BITMAPINFO format = PixelFormat(4, 1);
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(color, nullptr);
  memcpy(bits, before, sizeof before);
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
  ICONINFO made = {};
  made.fIcon = TRUE;
  made.hbmColor = color;
  made.hbmMask = mask;
  HICON icon = CreateIconIndirect(&made);
  DeleteObject(color);
  DeleteObject(mask);
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(ReadIcon(icon).pixels, std::vector<DWORD>(before, before + 4)) << "the platform keeps what it is given";
  HICON grey = nullptr;
  {
    ImportHook getDC("user32.dll", "GetDC", reinterpret_cast<void*>(&CountGetDC));
    ImportHook releaseDC("user32.dll", "ReleaseDC", reinterpret_cast<void*>(&CountReleaseDC));
    ImportHook getDibits("gdi32.dll", "GetDIBits", reinterpret_cast<void*>(&MaybeGetDIBits));
    getDCHook = &getDC;
    releaseDCHook = &releaseDC;
    getDibitsHook = &getDibits;
    dcsHeld = 0;
    pixelsUnreadable = true;
    EXPECT_EQ(GreyedCopy(icon), nullptr);
    pixelsUnreadable = false;
    grey = GreyedCopy(icon);
    EXPECT_EQ(dcsHeld, 0);
  }
  ASSERT_NE(grey, nullptr);
  Image image = ReadIcon(grey);
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 1);
  EXPECT_EQ(image.pixels, std::vector<DWORD>(after, after + 4));
  DestroyIcon(grey);
  DestroyIcon(icon);
  EXPECT_EQ(GreyedCopy(nullptr), nullptr);
}

// The real unit tells the window about its controller: started with none, the tooltip
// waits; once one is plugged in, it names it as the platform's joystick functions do.
MMRESULT WINAPI VirtualCaps(UINT_PTR id, LPJOYCAPSW caps, UINT size) {
  return VjJoyGetDevCaps(static_cast<uint32_t>(id), caps, size);
}

TEST_F(TrayAppTest, TooltipWaitsForAControllerThenNamesIt) {
  CapsHook caps(&VirtualCaps);
  auto tip = [] {  // the latest tooltip given; a note between carries none
    for (auto call = notified.rbegin(); call != notified.rend(); ++call)
      if (call->flags & NIF_TIP) return call->tip;
    return std::wstring();
  };
  EXPECT_TRUE(PumpUntil([&] { return tip() == kRunningTip; })) << Utf8(tip());
  notified.clear();
  int device = VjAddDevice();
  VjSetProductName(device, L"Wireless Gamepad");
  const std::wstring named = L"" ZV_PRODUCT_NAME " " ZV_VERSION_TEXT " 動作中 - Wireless Gamepad";
  EXPECT_TRUE(PumpUntil([&] { return tip() == named; })) << Utf8(tip());
  VjUnplug(device);
  EXPECT_TRUE(PumpUntil([&] { return tip() == kRunningTip; })) << Utf8(tip());
}

// コンフィグ from the program's menu and a double click on the icon open the unit's
// configuration dialog without its menu; asked again while it is open, the one dialog
// comes forward.
TEST_F(TrayAppTest, ConfigItemAndDoubleClickOpenTheDialogOnce) {
  for (bool doubleClick : {false, true}) {
    SCOPED_TRACE(doubleClick ? "double click" : "コンフィグ");
    HWND front = nullptr, open = nullptr;
    DialogDriver driver;
    driver.Then([&](HWND dialog, const SeenDialog& seen) {
      if (seen.title != L"コンフィグ") return false;
      open = dialog;
      // The button-up of the double click comes while the dialog it opened is open.
      if (doubleClick) SendMessageW(window, TrayApp::kIconMessage, 1, WM_LBUTTONUP);
      SetForegroundWindow(GetDesktopWindow());
      SendMessageW(window, TrayApp::kIconMessage, 1, WM_LBUTTONDBLCLK);
      SendMessageW(window, TrayApp::kIconMessage, 1, WM_LBUTTONUP);
      front = GetForegroundWindow();
      return Press(dialog, IDCANCEL);
    });
    if (doubleClick) SendMessageW(window, TrayApp::kIconMessage, 1, WM_LBUTTONDBLCLK);
    else app->Run(TrayApp::CMD_CONFIG);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(driver.Unexpected(), 0);
    ASSERT_EQ(driver.Seen().size(), 1u) << "a menu or a second dialog";
    EXPECT_FALSE(driver.Seen()[0].menu);
    EXPECT_EQ(front, open);
    // A button-up that ends a double click opens no menu after it.
    DialogDriver none;
    PumpUntil([] { return false; }, GetDoubleClickTime() + 100);
    EXPECT_TRUE(none.Seen().empty());
  }
}

// After a command of the program's own menu the window the user was in gets the
// foreground back, so that the key-ups of a pause reach it; not after a command that
// opens a window of its own.
std::vector<HWND> foregroundAsked;
void* originalForeground = nullptr;
BOOL WINAPI RecordForeground(HWND window) {
  foregroundAsked.push_back(window);
  return reinterpret_cast<decltype(&SetForegroundWindow)>(originalForeground)(window);
}

TEST_F(TrayAppTest, TheWindowTheUserWasInGetsTheForegroundBack) {
  ImportHook hook("user32.dll", "SetForegroundWindow", reinterpret_cast<void*>(&RecordForeground));
  originalForeground = hook.original();
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  for (bool opensWindow : {false, true}) {
    SCOPED_TRACE(opensWindow ? "コンフィグ" : "一時停止");
    SetForegroundWindow(other);
    ASSERT_EQ(GetForegroundWindow(), other);
    foregroundAsked.clear();
    DialogDriver driver;
    driver.Then([&](HWND, const SeenDialog& seen) {
      if (!seen.menu) return false;
      if (opensWindow) SendKeys({VK_DOWN, -VK_DOWN, VK_RETURN, -VK_RETURN});  // コンフィグ
      else SendKeys({VK_DOWN, -VK_DOWN, VK_DOWN, -VK_DOWN, VK_RETURN, -VK_RETURN});  // 一時停止
      return true;
    });
    if (opensWindow)
      driver.Then([&](HWND dialog, const SeenDialog& seen) { return seen.title == L"コンフィグ" && Press(dialog, IDCANCEL); });
    SendMessageW(window, TrayApp::kIconMessage, 1, WM_RBUTTONUP);
    EXPECT_TRUE(PumpUntil([&] { return driver.Done(); }));
    EXPECT_EQ(driver.Unexpected(), 0);
    EXPECT_EQ(std::count(foregroundAsked.begin(), foregroundAsked.end(), other), opensWindow ? 0 : 1);
    EXPECT_EQ(app->Running(), opensWindow) << "paused by its item";
    if (!opensWindow) app->Run(TrayApp::CMD_RESUME);
  }
  DestroyWindow(other);
}

// The unit's menu opens from a left click on the icon, once a double click can no longer
// come; while its configuration dialog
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
    // The menu waits out the double-click time, in this thread's messages.
    SendMessageW(window, TrayApp::kIconMessage, 1, WM_LBUTTONUP);
    EXPECT_TRUE(driver.Seen().empty()) << "opened before a double click could come";
    EXPECT_TRUE(PumpUntil([&] { return driver.Done(); }));
    EXPECT_EQ(driver.Unexpected(), 0);
  }
  ASSERT_EQ(during.size(), 8u);
  EXPECT_EQ(during[0].id, static_cast<UINT>(TrayApp::CMD_CONFIG));
  EXPECT_EQ(during[0].state, 0u) << "brings the open dialog forward";
  EXPECT_EQ(during[2].id, static_cast<UINT>(TrayApp::CMD_PAUSE));
  EXPECT_EQ(during[2].state, kGrayed);
  EXPECT_EQ(Menu()[2].state, 0u) << "offered again once the dialog is closed";
  EXPECT_FALSE(app->Ended());
}

// What the program calls when, on a plug-in that notes its calls: a pause stops and
// saves, every end stops, saves and only then releases, a start answering 0 still
// counts as started.
TEST(TrayAppCalls, StopsAndSavesBeforeTheUnitIsReleased) {
  notified.clear();
  ResetHostSettings();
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
    EXPECT_EQ(Utf8(notified[0].tip), Utf8(L"記録 2.3.4b 動作中 - コントローラ待ち"));
    EXPECT_EQ(notified[0].icon, LoadIconW(nullptr, IDI_APPLICATION));

    HWND window = app.Window();
    const struct {
      const char* what;
      UINT message;  // sent to the window; 0: the command below is run instead;
                     // kWaitOutDoubleClick: the thread's messages run a while
      WPARAM wParam;
      LPARAM lParam;
      int command;
      const char* calls;
    } steps[] = {
        {"pause", 0, 0, 0, TrayApp::CMD_PAUSE, "Stop Save"},
        {"resume", 0, 0, 0, TrayApp::CMD_RESUME, "Start(0)"},
        {"left click", TrayApp::kIconMessage, 1, WM_LBUTTONUP, 0, ""},
        {"no double click came", WM_TIMER, TrayApp::kClickTimer, 0, 0, "ShowMenu"},
        {"the click's timer is spent", kWaitOutDoubleClick, 0, 0, 0, ""},
        {"a double click's first button-up", TrayApp::kIconMessage, 1, WM_LBUTTONUP, 0, ""},
        {"double click", TrayApp::kIconMessage, 1, WM_LBUTTONDBLCLK, 0, "ShowMenu(config)"},
        {"its button-up", TrayApp::kIconMessage, 1, WM_LBUTTONUP, 0, ""},
        {"no menu after the double click", kWaitOutDoubleClick, 0, 0, 0, ""},
        {"コンフィグ", 0, 0, 0, TrayApp::CMD_CONFIG, "ShowMenu(config)"},
        {"session may end", WM_QUERYENDSESSION, 0, 0, 0, "Save"},
        {"session goes on", WM_ENDSESSION, FALSE, 0, 0, ""},
        {"exit", 0, 0, 0, TrayApp::CMD_EXIT, "Stop Save Release"},
        {"after the end", 0, 0, 0, TrayApp::CMD_RESUME, ""},
    };
    for (const auto& step : steps) {
      if (step.message == kWaitOutDoubleClick) PumpUntil([] { return false; }, GetDoubleClickTime() + 200);
      else if (step.message) SendMessageW(window, step.message, step.wParam, step.lParam);
      else app.Run(step.command);
      EXPECT_STREQ(take(), step.calls) << step.what;
    }
  }
  EXPECT_STREQ(take(), "");
  FreeLibrary(recorder);
  DropQueuedMessages();
}

// As after the program's own menu, a message follows the unit's menu: the shell's
// notification-area menus close properly only so.
TEST(TrayAppCalls, AMessageFollowsTheUnitsMenu) {
  ImportHook notify("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(&RecordNotify));
  ResetHostSettings();
  const std::wstring path = Beside(L"zvrecording.dll");
  PluginHost host;
  ASSERT_EQ(host.Open(path), FAULT_NONE);
  TrayApp app(host, L"zorvelix-host-calls", L"");
  ASSERT_TRUE(app.Create(GetModuleHandleW(nullptr)));
  DropQueuedMessages();
  SendMessageW(app.Window(), WM_TIMER, TrayApp::kClickTimer, 0);
  int posted = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) posted += msg.message == WM_NULL && msg.hwnd == app.Window();
  EXPECT_EQ(posted, 1);
  notified.clear();
}

// The recording plug-in's own functions, for the tests below.
struct Recorder {
  typedef const char*(__cdecl* TakeFn)();
  typedef void(__cdecl* SetMenuActionFn)(void(__cdecl*)(HWND));
  typedef void(__cdecl* SetSaveResultFn)(int);
  typedef void(__cdecl* SetPathFillFn)(int);
  Recorder() : path(Beside(L"zvrecording.dll")), module(LoadLibraryW(path.c_str())) {
    take = reinterpret_cast<TakeFn>(reinterpret_cast<void*>(GetProcAddress(module, "TakeRecordedCalls")));
    setMenuAction =
        reinterpret_cast<SetMenuActionFn>(reinterpret_cast<void*>(GetProcAddress(module, "SetMenuAction")));
    setSaveResult =
        reinterpret_cast<SetSaveResultFn>(reinterpret_cast<void*>(GetProcAddress(module, "SetSaveResult")));
    setPathFill = reinterpret_cast<SetPathFillFn>(reinterpret_cast<void*>(GetProcAddress(module, "SetPathFill")));
    if (take) take();
  }
  ~Recorder() {
    if (setSaveResult) setSaveResult(1);
    if (setPathFill) setPathFill(0);
    if (setMenuAction) setMenuAction(nullptr);
    FreeLibrary(module);
    DropQueuedMessages();
  }
  std::wstring path;
  HMODULE module;
  TakeFn take = nullptr;
  SetMenuActionFn setMenuAction = nullptr;
  SetSaveResultFn setSaveResult = nullptr;
  SetPathFillFn setPathFill = nullptr;
};

// バージョン情報 shows the unit's name, version, maker and path in one box of the window's,
// the path no longer than the buffer the unit was given; asked again while the box is
// open, nothing more opens.
TEST(TrayAppCalls, AboutShowsTheUnitInOneBoxAtATime) {
  ImportHook notify("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(&RecordNotify));
  ImportHook box("user32.dll", "MessageBoxW", reinterpret_cast<void*>(&RecordBox));
  ResetHostSettings();
  Recorder recorder;
  ASSERT_NE(recorder.setPathFill, nullptr);
  UnitVersion version;
  version.major = 2;
  version.minor = 3;
  version.revision = 4;
  version.suffix = L"b";
  const struct {
    const char* what;
    int fill;  // the unit fills the whole buffer, with no zero after it
    std::wstring path;
  } cases[] = {
      {"a path", 0, L"C:\\pads\\zvrecording.dll"},
      {"a path with no end", 1, std::wstring(32767, L'p')},
  };
  for (const auto& c : cases) {
    recorder.setPathFill(c.fill);
    PluginHost host;
    ASSERT_EQ(host.Open(recorder.path), FAULT_NONE);
    TrayApp app(host, L"zorvelix-host-calls", L"");
    ASSERT_TRUE(app.Create(GetModuleHandleW(nullptr)));
    boxes.clear();
    askAgainFromBox = &app;
    app.Run(TrayApp::CMD_ABOUT);
    askAgainFromBox = nullptr;
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].owner, app.Window()) << c.what;
    EXPECT_EQ(Utf8(boxes[0].caption), Utf8(kProductName)) << c.what;
    const std::wstring text = AboutText(L"記録", version, L"記録工房", c.path);
    EXPECT_EQ(boxes[0].text.size(), text.size()) << c.what;
    EXPECT_TRUE(boxes[0].text == text) << c.what;
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_ICONINFORMATION | MB_OK)) << c.what;
  }
  boxes.clear();
  notified.clear();
}

// The program keeps the answer of every Save it makes (a pause, the session's question,
// the end) where what tells the user can read it.
TEST(TrayAppCalls, TheAnswerOfEachSaveIsKept) {
  ImportHook notify("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(&RecordNotify));
  Recorder recorder;
  ASSERT_NE(recorder.setSaveResult, nullptr);
  PluginHost host;
  ASSERT_EQ(host.Open(recorder.path), FAULT_NONE);
  TrayApp app(host, L"zorvelix-host-calls", L"");
  ASSERT_TRUE(app.Create(GetModuleHandleW(nullptr)));
  app.SetLinger(50);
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
    recorder.setSaveResult(step.answer);
    if (step.message) SendMessageW(app.Window(), step.message, 0, 0);
    else app.Run(step.command);
    EXPECT_EQ(host.LastSave(), step.kept) << step.what;
  }
  recorder.setSaveResult(1);
  // Once the unit is released there is nothing to save, and nothing was saved.
  EXPECT_EQ(host.Save(), 0);
  EXPECT_EQ(host.LastSave(), 0);
}

// The notification-area calls since the last clear, in a few words each.
std::string TakeNotified() {
  std::wstring all;
  for (const NotifyCall& call : notified) {
    if (!all.empty()) all += L"; ";
    if (call.message == NIM_ADD) all += L"add:" + call.tip;
    else if (call.message == NIM_DELETE) all += L"delete";
    else if (call.flags == NIF_INFO && call.infoFlags == NIIF_INFO) all += L"note:" + call.infoTitle + L"|" + call.info;
    else if (call.flags == NIF_TIP) all += L"tip:" + call.tip;
    else if (call.flags == (NIF_ICON | NIF_TIP)) all += L"look:" + call.tip;
    else all += L"?";
  }
  notified.clear();
  return Utf8(all);
}

// joyGetDevCapsW for the ids the tests below name: names with blanks after them or of
// blanks only, one that fills the field with no zero (a value right after it), a name
// written with an error, an answer that writes nothing, and ids that do not answer.
MMRESULT WINAPI NamedCaps(UINT_PTR id, LPJOYCAPSW caps, UINT size) {
  if (id == 8) return JOYERR_NOERROR;
  if (id == 6) {
    lstrcpyW(caps->szPname, L"Broken");
    return JOYERR_PARMS;
  }
  if (id != 0 && id != 3 && id != 4 && id != 5) return JOYERR_UNPLUGGED;
  memset(caps, 0, size);
  if (id == 4) {
    for (int i = 0; i < MAXPNAMELEN; ++i) caps->szPname[i] = static_cast<WCHAR>(L'A' + i % 26);
    caps->wXmin = L'A';
  } else {
    lstrcpyW(caps->szPname, id == 0 ? L"Pad Zero" : id == 3 ? L"Pad Three   " : L"    ");
    if (id == 5) caps->wPid = L' ';  // right before the name: not part of it
  }
  return JOYERR_NOERROR;
}

const std::wstring kWaiting = L"記録 2.3.4b 動作中 - コントローラ待ち";
const std::wstring kFull = L"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF";  // all 32 characters of the field

// A controller's name as its driver gives it, without the blanks after it and never
// past its field; one with no name, or no answer, goes by its number.
TEST(ControllerName, IsTheDriversNameOrTheNumber) {
  CapsHook caps(&NamedCaps);
  const struct {
    LONG id;
    std::wstring name;
  } cases[] = {
      {3, L"Pad Three"},      // blanks after it
      {4, kFull},             // the whole field
      {0, L"Pad Zero"},       // the first joystick
      {5, L"コントローラ5"},  // blanks only
      {6, L"コントローラ6"},  // written with an error
      {8, L"コントローラ8"},  // nothing written
      {7, L"コントローラ7"},  // no answer
      {-1, L"コントローラ0"}, // none
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(ControllerName(c.id)), Utf8(c.name)) << c.id;
}

// What the icon says and which notes it shows, as the unit reports its controller, the
// user pauses and resumes, turns the notes off and on, and starts the program again.
TEST(TrayAppNotes, TooltipAndNotesFollowTheUnit) {
  ImportHook notify("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(&RecordNotify));
  CapsHook caps(&NamedCaps);
  notified.clear();
  ResetHostSettings();
  Recorder recorder;
  ASSERT_NE(recorder.setSaveResult, nullptr);
  PluginHost host;
  ASSERT_EQ(host.Open(recorder.path), FAULT_NONE);
  TrayApp app(host, L"zorvelix-host-notes", L"");
  ASSERT_TRUE(app.Create(GetModuleHandleW(nullptr)));
  EXPECT_EQ(TakeNotified(), Utf8(L"add:" + kWaiting));
  HWND window = app.Window();
  const UINT kState = RegisterWindowMessageW(L"ZorvelixControllerState");
  const std::wstring pad = L"記録 2.3.4b 動作中 - Pad Three", full = L"記録 2.3.4b 動作中 - " + kFull;
  const std::wstring taken = L"note:ゾルベル|Pad Three を使います";
  const std::wstring lost = L"note:ゾルベル|コントローラが外れました。つなぎ直すと再開します。";
  const std::wstring stopped = L"記録 2.3.4b 停止中";
  const std::wstring failed = L"note:ゾルベル|" + SaveFailedNote(L"C:\\pads\\zorvelix.cfg");
  const struct {
    const char* what;
    UINT message;  // 1: the unit's state message; 0: the command below
    WPARAM wParam;
    LPARAM lParam;
    int command;
    int save;  // what the unit's Save answers
    std::wstring calls;
  } steps[] = {
      {"the unit waits, as it reports at its start", 1, 0, -1, 0, 1, L"tip:" + kWaiting},
      {"a controller comes", 1, 1, 3, 0, 1, L"tip:" + pad + L"; " + taken},
      {"the same again", 1, 1, 3, 0, 1, L"tip:" + pad},
      {"another is chosen", 1, 1, 4, 0, 1, L"tip:" + full + L"; note:ゾルベル|" + kFull + L" を使います"},
      {"it is unplugged", 1, 0, -1, 0, 1, L"tip:" + kWaiting + L"; " + lost},
      {"still waiting", 1, 0, -1, 0, 1, L"tip:" + kWaiting},
      {"one with no name", 1, 1, 7, 0, 1,
       L"tip:記録 2.3.4b 動作中 - コントローラ7; note:ゾルベル|コントローラ7 を使います"},
      {"notes turned off", 0, 0, 0, TrayApp::CMD_NOTES, 1, L""},
      {"lost, unnoted", 1, 0, -1, 0, 1, L"tip:" + kWaiting},
      {"taken, unnoted", 1, 1, 3, 0, 1, L"tip:" + pad},
      {"notes turned on", 0, 0, 0, TrayApp::CMD_NOTES, 1, L""},
      {"a second start", TrayApp::kAgainMessage, 0, 0, 0, 1, L"note:ゾルベル|すでに動作中です"},
      {"paused and saved", 0, 0, 0, TrayApp::CMD_PAUSE, 1, L"look:" + stopped},
      {"a late report while paused", 1, 1, 4, 0, 1, L""},
      {"resumed", 0, 0, 0, TrayApp::CMD_RESUME, 1, L"look:" + kWaiting},
      {"the report after the start", 1, 1, 3, 0, 1, L"tip:" + pad},
      {"paused, not saved", 0, 0, 0, TrayApp::CMD_PAUSE, 0, L"look:" + stopped + L"; " + failed},
      {"the session may end, not saved", WM_QUERYENDSESSION, 0, 0, 0, 0, L""},
      {"resumed again", 0, 0, 0, TrayApp::CMD_RESUME, 1, L"look:" + kWaiting},
  };
  for (const auto& step : steps) {
    recorder.setSaveResult(step.save);
    if (step.message) SendMessageW(window, step.message == 1 ? kState : step.message, step.wParam, step.lParam);
    else app.Run(step.command);
    EXPECT_EQ(TakeNotified(), Utf8(step.calls)) << step.what;
  }
}

// The first start for this user says where the program is and how it is used, once;
// a start by the logon entry never does.
TEST(TrayAppNotes, FirstStartIsNotedOnceAndNeverAtLogon) {
  ImportHook notify("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(&RecordNotify));
  const std::string first = Utf8(L"add:" + kWaiting + L"; note:ゾルベル|" + kFirstStartNote);
  const struct {
    const char* what;
    bool seenBefore;
    bool logon;
    std::string calls;
    bool seenAfter;
  } cases[] = {
      {"first start", false, false, first, true},
      {"started again", true, false, Utf8(L"add:" + kWaiting), true},
      {"first start, by the logon entry", false, true, Utf8(L"add:" + kWaiting), false},
  };
  Recorder recorder;
  for (const auto& c : cases) {
    ForgetHostSettings();
    if (c.seenBefore) WriteHostFlag(kFirstStartShownValue, true);
    notified.clear();
    PluginHost host;
    ASSERT_EQ(host.Open(recorder.path), FAULT_NONE);
    {
      TrayApp app(host, L"zorvelix-host-notes", L"", c.logon);
      ASSERT_TRUE(app.Create(GetModuleHandleW(nullptr)));
      EXPECT_EQ(TakeNotified(), c.calls) << c.what;
    }
    EXPECT_EQ(ReadHostFlag(kFirstStartShownValue, false), c.seenAfter) << c.what;
  }
  ForgetHostSettings();
  notified.clear();
}

// What happened inside the unit's menu, seen from there.
struct InsideMenu {
  TrayApp* app = nullptr;
  bool pauseGrayed = false;
  bool windowKeptWhileOpen = false;
  LRESULT queryAnswer = 0;
  std::string notes;
} inside;

// The program is asked to end under the unit's menu, its save fails, and the user waits
// with the menu still open.
void __cdecl EndThenWaitOutTheNote(HWND owner) {
  SendMessageW(owner, WM_CLOSE, 0, 0);
  PumpUntil([] { return !notified.empty() && notified.back().message == NIM_DELETE; }, 2000);
  inside.notes = TakeNotified();
  inside.windowKeptWhileOpen = IsWindow(owner) != FALSE;
}

// A save that failed at the end is noted, and the icon with its note stays a while,
// under the unit's menu too (the window goes once the menu returns); at the end of the
// session nothing is shown.
TEST(TrayAppNotes, FailedSaveAtTheEndIsNotedExceptAtASessionEnd) {
  ImportHook notify("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(&RecordNotify));
  ResetHostSettings();
  const std::string failed = Utf8(L"note:ゾルベル|" + SaveFailedNote(L"C:\\pads\\zorvelix.cfg"));
  const struct {
    const char* what;
    UINT message;  // 0: 終了 from the menu
    int save;
    std::string atOnce;  // the calls as the end is asked
    std::string later;   // and once the window has gone
    bool underMenu;      // asked by --exit under the unit's menu, which stays open a while
  } cases[] = {
      {"終了, saved", 0, 1, "delete", "", false},
      {"終了, not saved", 0, 0, failed, "delete", false},
      {"--exit, not saved", WM_CLOSE, 0, failed, "delete", false},
      {"session end, not saved", WM_ENDSESSION, 0, "delete", "", false},
      {"--exit under the unit's menu, not saved", 0, 0, "", "", true},
  };
  Recorder recorder;
  ASSERT_NE(recorder.setSaveResult, nullptr);
  for (const auto& c : cases) {
    PluginHost host;
    ASSERT_EQ(host.Open(recorder.path), FAULT_NONE);
    TrayApp app(host, L"zorvelix-host-notes", L"");
    ASSERT_TRUE(app.Create(GetModuleHandleW(nullptr)));
    app.SetLinger(50);
    HWND window = app.Window();
    notified.clear();
    recorder.take();
    recorder.setSaveResult(c.save);
    inside = InsideMenu();
    if (c.underMenu) {
      recorder.setMenuAction(&EndThenWaitOutTheNote);
      SendMessageW(window, WM_TIMER, TrayApp::kClickTimer, 0);
      EXPECT_EQ(inside.notes, failed + "; delete") << c.what;
      EXPECT_TRUE(inside.windowKeptWhileOpen) << c.what;
    } else if (c.message) {
      SendMessageW(window, c.message, TRUE, 0);
    } else {
      app.Run(TrayApp::CMD_EXIT);
    }
    EXPECT_EQ(TakeNotified(), c.atOnce) << c.what;
    EXPECT_STREQ(recorder.take(), c.underMenu ? "ShowMenu Stop Save Release" : "Stop Save Release") << c.what;
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); })) << c.what;
    EXPECT_EQ(TakeNotified(), c.later) << c.what;
    EXPECT_TRUE(app.Ended());
  }
  // A program that goes while the note is still shown takes its icon with it.
  PluginHost host;
  ASSERT_EQ(host.Open(recorder.path), FAULT_NONE);
  {
    TrayApp app(host, L"zorvelix-host-notes", L"");
    ASSERT_TRUE(app.Create(GetModuleHandleW(nullptr)));
    app.SetLinger(60000);
    notified.clear();
    recorder.setSaveResult(0);
    app.Run(TrayApp::CMD_EXIT);
    EXPECT_EQ(TakeNotified(), failed);
  }
  ASSERT_EQ(notified.size(), 1u);
  EXPECT_TRUE(notified[0].windowThere) << "removed once its window had gone";
  EXPECT_EQ(TakeNotified(), "delete");
  DropQueuedMessages();
}

// The user clicks the icon again while the unit's menu is open, then the program is
// asked to end, and the icon is clicked and the session's end asked about once more.
void __cdecl ClickThenEnd(HWND owner) {
  SendMessageW(owner, TrayApp::kIconMessage, 1, WM_LBUTTONUP);
  SendMessageW(owner, WM_TIMER, TrayApp::kClickTimer, 0);
  HMENU menu = inside.app->BuildMenu();
  inside.pauseGrayed = (GetMenuState(menu, TrayApp::CMD_PAUSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
  DestroyMenu(menu);
  SendMessageW(owner, WM_CLOSE, 0, 0);
  inside.windowKeptWhileOpen = IsWindow(owner) != FALSE;
  SendMessageW(owner, TrayApp::kIconMessage, 1, WM_LBUTTONUP);
  SendMessageW(owner, WM_TIMER, TrayApp::kClickTimer, 0);
  inside.queryAnswer = SendMessageW(owner, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
}

// An end asked for under the unit's menu releases the unit at once, touches it no more,
// and leaves the window, which the menu is on, until the menu has returned.
TEST(TrayAppCalls, EndWhileTheUnitsMenuIsOpenWaitsForTheMenu) {
  notified.clear();
  ResetHostSettings();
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
  SendMessageW(window, WM_TIMER, TrayApp::kClickTimer, 0);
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

// A tooltip, an image or a note is changed only on an icon that is shown, and each says
// whether the shell took it.
TEST(TrayIcon, ChangesReachOnlyAnIconTheShellShows) {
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
  const struct {
    const char* what;
    bool (*change)(TrayIcon& icon);
  } changes[] = {
      {"tip", [](TrayIcon& icon) { return icon.SetTip(L"other"); }},
      {"look", [](TrayIcon& icon) { return icon.SetLook(LoadIconW(nullptr, IDI_APPLICATION), L"other"); }},
      {"note", [](TrayIcon& icon) { return icon.Notify(L"title", L"text"); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    for (const auto& c : cases) {
      TrayIcon icon;
      icon.Init(GetDesktopWindow(), TrayApp::kIconMessage, nullptr);
      if (c.add) ASSERT_TRUE(icon.Add(L"tip")) << c.what;
      notified.clear();
      shellRefusesChanges = c.refuses;
      EXPECT_EQ(change.change(icon), c.changed) << c.what;
      shellRefusesChanges = FALSE;
      EXPECT_EQ(notified.size(), c.calls) << c.what;
    }
  }
  notified.clear();
}

}  // namespace
