// Pictures of the configuration interface for the README: loads zorvelix.dll as the
// host application does, with a settings file that shows every kind of summary,
// opens the popup menu, the configuration dialog, an input editor and the extended
// inputs dialog as a user would, and saves each window as it stands on the screen in a
// 24-bit BMP file.
//   zorvelix_screens.exe <dll path> <output folder>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hosts/common/HostWindow.h"
#include "hosts/common/TarnHost.h"
#include "hosts/common/VirtualPad.h"
#include "mapping/HCZorvelInfo.h"
#include "res/ResourceIds.h"
#include "support/DialogDriver.h"
#include "tray/PluginHost.h"
#include "tray/TrayApp.h"

namespace {

// A table with an entry of every kind in the sixteen rows the dialog shows.
void FillTable(MappingTable& t) {
  struct Row {
    int type, key, move, x, y, mode, press, release, rapid, interval;
  };
  const Row rows[16] = {
      {ACT_KEY, VK_LEFT, 10, 0, 0, MODE_NONE, 1000, 1000, 0, 0},
      {ACT_KEY, VK_RIGHT, 10, 0, 0, MODE_AUTORELEASE, 500, 1000, 0, 0},
      {ACT_KEY, VK_UP, 10, 0, 0, MODE_NONE, 1000, 1000, 0, 0},
      {ACT_KEY, VK_DOWN, 10, 0, 0, MODE_NONE, 1000, 1000, 0, 0},
      {ACT_KEY, VK_RETURN, 10, 0, 0, MODE_NONE, 1000, 1000, 1, 50},
      {ACT_MOUSE_LEFT, 0, 10, 0, 0, MODE_NONE, 1000, 1000, 0, 0},
      {ACT_MOUSE_RIGHT, 0, 10, 0, 0, MODE_NONE, 1000, 1000, 0, 0},
      {ACT_MOUSE_MIDDLE, 0, 10, 0, 0, MODE_NONE, 1000, 1000, 0, 0},
      {ACT_WHEEL_UP, 0, 10, 0, 0, MODE_NONE, 1000, 1000, 1, 100},
      {ACT_WHEEL_DOWN, 0, 10, 0, 0, MODE_NONE, 1000, 1000, 0, 0},
      {ACT_CURSOR_LEFT, 0, 10, 0, 0, MODE_NONE, 1000, 1000, 0, 0},
      {ACT_CURSOR_RIGHT, 0, 15, 0, 0, MODE_AUTOREPEAT, 200, 300, 1, 40},
      {ACT_SPEED_UP, 0, 5, 0, 0, MODE_NONE, 1000, 1000, 0, 0},
      {ACT_SPEED_DOWN, 0, 5, 0, 0, MODE_NONE, 1000, 1000, 0, 0},
      {ACT_CURSOR_POS, 0, 10, 640, 480, MODE_NONE, 1000, 1000, 0, 0},
      {ACT_WINDOW_CENTRE, 0, 10, 0, 0, MODE_AUTORELEASE, 100, 1000, 0, 0},
  };
  for (int i = 0; i < 16; ++i) {
    MappingEntry& e = t.entries[i];
    const Row& r = rows[i];
    e.type = r.type, e.keyCode = r.key, e.moveAmount = r.move, e.posX = r.x, e.posY = r.y;
    e.mode = r.mode, e.pressTime = r.press, e.releaseTime = r.release, e.rapidFire = r.rapid;
    e.rapidInterval = r.interval;
  }
  // Past the twenty: the hat keeps its arrow keys; a trigger clicks, the second stick scrolls.
  t.entries[37].type = ACT_MOUSE_LEFT;
  t.entries[39].type = ACT_MOUSE_RIGHT;
  t.entries[40].type = ACT_WHEEL_UP;
  t.entries[41].type = ACT_WHEEL_DOWN;
  t.entries[20].type = ACT_KEY;
  t.entries[20].keyCode = VK_ESCAPE;
  t.pollInterval = 16;
}

// The window's rectangle on the screen, as a bottom-up 24-bit BMP file.
bool Capture(HWND window, const std::wstring& path) {
  RECT r;
  if (!GetWindowRect(window, &r)) return false;
  int w = r.right - r.left, h = r.bottom - r.top;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = dib && bits;
  if (ok) {
    HGDIOBJ old = SelectObject(memory, dib);
    ok = BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != 0;
    GdiFlush();
    SelectObject(memory, old);
  }
  DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + stride * h;
  if (ok) {
    FILE* out = _wfopen(path.c_str(), L"wb");
    ok = out && fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
         fwrite(bits, stride * h, 1, out) == 1;
    if (out) fclose(out);
  }
  if (dib) DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

// The menus of zorvelix-host's icon: its left click opens the unit's menu, its right
// click the program's own. The cursor stands where a notification-area icon would.
bool TrayMenus(const std::wstring& dll, const std::wstring& folder);

// A step that waits some ticks for the window to be painted, then takes its picture.
DialogDriver::Step Picture(const std::wstring& path, bool* taken) {
  auto ticks = std::make_shared<int>(0);
  return [path, taken, ticks](HWND window, const SeenDialog&) {
    if (++*ticks < 10) return false;
    *taken = Capture(window, path);
    return true;
  };
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    fwprintf(stderr, L"usage: zorvelix_screens <dll> <folder>\n");
    return 2;
  }
  std::wstring dll = argv[1], folder = std::wstring(argv[2]) + L"\\";
  // The unit loads this file beside the library when it starts.
  HCZorvelInfo settings;
  FillTable(settings.table);
  std::wstring cfg = dll.substr(0, dll.find_last_of(L'.')) + L".cfg";
  if (!settings.SaveFile(cfg.c_str())) return 3;

  // A pad with both sticks, the main one pushed up and to the right, for the stick
  // dialog's live view; where the virtual controller is absent the view stays empty.
  VirtualPad pad;
  if (pad.Load(ProgramFolder())) {
    pad.Reset();
    int device = pad.AddDevice();
    pad.SetShape(device, (1u << VJ_AXIS_COUNT) - 1, 1, 32767);
    pad.SetAxes(device, 50000, 12000);
    pad.SetAxis(device, VJ_AXIS_RX, 36000);
    pad.SetAxis(device, VJ_AXIS_RY, 39000);
  }

  TarnLibrary library;
  if (!library.Load(dll) || !library.IsDllLoad(1, L"1.0.0")) return 4;
  void* created = library.CreateTarnDll(0);
  if (!created) return 5;
  TarnUnit unit(created);
  HostWindow host;
  host.Create(L"ホスト");
  unit.Start(host.Handle());  // no controller needed: the table is loaded first

  bool menu = false, config = false, editor = false, extended = false, sticks = false;
  {
    DialogDriver driver;
    driver.Then(Picture(folder + L"menu.bmp", &menu));
    driver.ThenOnSame([](HWND, const SeenDialog&) {
      SendKeys({VK_DOWN, -VK_DOWN, VK_RETURN, -VK_RETURN});  // コンフィグ
      return true;
    });
    driver.Then(Picture(folder + L"config.bmp", &config));
    driver.ThenOnSame([](HWND dialog, const SeenDialog&) {
      HWND label = GetDlgItem(dialog, IDC_ROW_LABEL + 11);
      PostMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      PostMessageW(label, WM_LBUTTONUP, 0, 0);
      return true;
    });
    driver.Then(Picture(folder + L"editor.bmp", &editor));
    driver.ThenOnSame([](HWND dialog, const SeenDialog&) { return Press(dialog, IDC_ENTRY_CANCEL); });
    driver.Then([](HWND dialog, const SeenDialog&) { return Press(dialog, IDC_EXTENDED); });
    driver.Then(Picture(folder + L"extended.bmp", &extended));
    driver.ThenOnSame([](HWND dialog, const SeenDialog&) { return Press(dialog, IDCANCEL); });
    driver.Then([](HWND dialog, const SeenDialog&) { return Press(dialog, IDC_STICKS); });
    driver.Then([](HWND dialog, const SeenDialog&) {
      // Every pair at the settings' defaults; the main stick as the cursor, Rx/Ry as the
      // wheel, chosen as a user does.
      for (int p = 0; p < 3; ++p) {
        SetDlgItemTextW(dialog, IDC_STICK_DEADZONE + p, L"15");
        SetDlgItemTextW(dialog, IDC_STICK_CURSOR + p, L"800");
        SetDlgItemTextW(dialog, IDC_STICK_WHEEL + p, L"10");
        SendDlgItemMessageW(dialog, IDC_STICK_CURVE + p, CB_SETCURSEL, 1, 0);
      }
      const int modes[][2] = {{IDC_STICK_MODE, 1}, {IDC_STICK_MODE + 2, 2}};
      for (const auto& m : modes) {
        HWND list = GetDlgItem(dialog, m[0]);
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(m[1]), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(m[0], CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      }
      return true;
    });
    driver.ThenOnSame(Picture(folder + L"sticks.bmp", &sticks));
    driver.ThenOnSame([](HWND dialog, const SeenDialog&) { return Press(dialog, IDCANCEL); });
    driver.Then([](HWND dialog, const SeenDialog&) { return Press(dialog, IDCANCEL); });
    RECT r;
    GetWindowRect(host.Handle(), &r);
    SetCursorPos(r.left + 60, r.top + 60);
    HWND owner = host.Handle();
    unit.Call(SLOT_SHOW_MENU, 0, Arg(&owner));
  }
  unit.Stop();
  library.ReleaseTarnDll(created);
  bool tray = TrayMenus(dll, folder);
  DeleteFileW(cfg.c_str());
  fwprintf(stderr, L"menu %d, config %d, editor %d, extended %d, sticks %d, tray %d\n", menu, config, editor, extended,
           sticks, tray);
  return menu && config && editor && extended && sticks && tray ? 0 : 1;
}

namespace {

bool TrayMenus(const std::wstring& dll, const std::wstring& folder) {
  PluginHost host;
  if (host.Open(dll) != FAULT_NONE) return false;
  TrayApp app(host, L"zorvelix-host-screens", L"");
  if (!app.Create(GetModuleHandleW(nullptr))) return false;
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
  const struct {
    UINT click;
    const wchar_t* name;
  } menus[] = {{WM_LBUTTONUP, L"tray-unit-menu.bmp"}, {WM_RBUTTONUP, L"tray-menu.bmp"}};
  bool all = true;
  for (const auto& m : menus) {
    bool taken = false;
    DialogDriver driver;
    driver.Then(Picture(folder + m.name, &taken));
    driver.ThenOnSame([](HWND, const SeenDialog&) {
      EndMenu();
      return true;
    });
    SendMessageW(app.Window(), TrayApp::kIconMessage, 1, m.click);
    // The left click's menu waits out the double-click time in this thread's messages.
    for (DWORD start = GetTickCount(); !driver.Done() && GetTickCount() - start < 5000; Sleep(5)) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    all = all && taken;
  }
  return all;
}

}  // namespace
