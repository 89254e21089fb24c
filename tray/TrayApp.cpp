#include "tray/TrayApp.h"

#include "base/HCMenu.h"
#include "base/TrackMenu.h"
#include "tray/Instance.h"
#include "tray/LogonRun.h"

namespace {

// Each item has its access key, as Japanese menus write it after the text.
const WCHAR kPause[] = L"一時停止(&P)";
const WCHAR kResume[] = L"再開(&R)";
const WCHAR kLogon[] = L"ログオン時に起動(&L)";
const WCHAR kExit[] = L"終了(&X)";
const WCHAR kLogonFailed[] = L"ログオン時の起動を設定できませんでした。";
const WCHAR kCaption[] = L"zorvelix-host";
// The program's menu returns its choice; no WM_COMMAND travels.
const UINT kMenuFlags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON;

// A library text as a string; empty for none.
std::wstring Text(const WCHAR* text) { return text ? std::wstring(text) : std::wstring(); }

}  // namespace

const TrayApp::CommandRow TrayApp::kCommands[] = {
    {CMD_PAUSE, &TrayApp::Pause},
    {CMD_RESUME, &TrayApp::Resume},
    {CMD_LOGON, &TrayApp::ToggleLogon},
    {CMD_EXIT, &TrayApp::End},
};

TrayApp::TrayApp(PluginHost& host, const std::wstring& instanceName, const std::wstring& logonCommand)
    : host(host), instanceName(instanceName), logonCommand(logonCommand) {}

TrayApp::~TrayApp() {
  // Without its window the unit was never started: nothing is down, and its settings
  // (perhaps a damaged file it could not read) are not written over.
  if (!window) {
    host.ReleaseUnit();
    return;
  }
  End();
  if (window) DestroyWindow(window);
}

bool TrayApp::Create(HINSTANCE instance) {
  WNDCLASSEXW type = {};
  type.cbSize = sizeof type;
  type.lpfnWndProc = Proc;
  type.hInstance = instance;
  type.lpszClassName = kHostWindowClass;
  RegisterClassExW(&type);  // already there when a second app is made in one process
  // Never shown, yet top-level: the taskbar's TaskbarCreated is broadcast to those only.
  window = CreateWindowExW(WS_EX_TOOLWINDOW, kHostWindowClass, instanceName.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
                           nullptr, instance, this);
  if (!window) return false;
  taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  // Let the shell's message through even when this runs elevated.
  if (taskbarCreated) ChangeWindowMessageFilterEx(window, taskbarCreated, MSGFLT_ALLOW, nullptr);

  ITarnDll* unit = host.Unit();
  DllText name = {};
  if (unit->GetName(&name)) unitName = Text(name.text);
  DllVersion version = {};
  DllBuffer noPath = {0, nullptr};
  DllText maker = {}, category = {};
  if (unit->GetInfo(&version, &noPath, &maker, &category)) {
    version.suffix[3] = 0;
    unitVersion.major = version.major;
    unitVersion.minor = version.minor;
    unitVersion.revision = version.revision;
    unitVersion.suffix = version.suffix;
  }
  DllIcon image = {};
  unit->GetIcon(&image);
  // 0 means no controller yet: the unit waits for one and takes it when it comes.
  unit->Start(window, 0);
  running = true;
  icon.Init(window, kIconMessage, image.icon);
  icon.Add(Tooltip());
  return true;
}

std::wstring TrayApp::Tooltip() const { return TooltipText(unitName, unitVersion, running); }

LRESULT CALLBACK TrayApp::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<TrayApp*>(create->lpCreateParams)->window = window;
  }
  TrayApp* app = reinterpret_cast<TrayApp*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!app) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    app->window = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return app->Handle(message, wParam, lParam);
}

LRESULT TrayApp::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == taskbarCreated && taskbarCreated) {
    if (!ended) icon.Add(Tooltip());
    return 0;
  }
  switch (message) {
    case kIconMessage:
      OnIcon(lParam);
      return 0;
    case WM_CLOSE:
      End();
      return 0;
    case WM_QUERYENDSESSION:
      // The session may still go on; what is edited is on disk either way.
      if (!ended && host.Unit()) host.Save();
      return TRUE;
    case WM_ENDSESSION:
      if (wParam) End();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void TrayApp::OnIcon(LPARAM mouse) {
  if (mouse == WM_LBUTTONUP) ShowUnitMenu();
  else if (mouse == WM_RBUTTONUP) ShowOwnMenu();
}

void TrayApp::ShowUnitMenu() {
  if (ended) return;
  // A click while the unit's menu or dialog is open: the unit brings that one forward.
  bool outer = !inUnitMenu;
  inUnitMenu = true;
  HWND owner = window;
  host.Unit()->ShowMenu(0, &owner);
  if (!outer) return;
  inUnitMenu = false;
  // An end asked for while the unit's menu or dialog was open finishes now, with
  // nothing of the library's left on the stack.
  if (ended) Finish();
  else PostMessageW(window, WM_NULL, 0, 0);  // as after the program's own menu
}

void TrayApp::ShowOwnMenu() {
  if (ended) return;
  HWND before = GetForegroundWindow();
  HCMenu menu(BuildMenu());
  int command = TrackMenuAtCursor(menu.Get(), kMenuFlags, window, nullptr);
  // The shell's notification-area menus close properly only with a message after them.
  PostMessageW(window, WM_NULL, 0, 0);
  menu.Close();
  // The menu took the foreground; the window the user was in gets it back before the
  // command runs, so the key-ups of a pause or an end reach it.
  if (before && before != window && IsWindow(before)) SetForegroundWindow(before);
  if (command) Run(command);
}

HMENU TrayApp::BuildMenu() const {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  // Start reloads the settings file: not while the unit's dialog edits the table.
  UINT pauseState = inUnitMenu ? MF_GRAYED : MF_ENABLED;
  AppendMenuW(menu, MF_STRING | pauseState, running ? CMD_PAUSE : CMD_RESUME, running ? kPause : kResume);
  AppendMenuW(menu, MF_STRING | (LogonEnabled() ? MF_CHECKED : MF_UNCHECKED), CMD_LOGON, kLogon);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, CMD_EXIT, kExit);
  return menu;
}

void TrayApp::Run(int command) {
  for (const CommandRow& row : kCommands)
    if (row.command == command) (this->*row.action)();
}

bool TrayApp::LogonEnabled() const {
  std::wstring stored;
  return ReadLogonCommand(&stored) && lstrcmpiW(stored.c_str(), logonCommand.c_str()) == 0;
}

// Saved as well: the next Start reads the settings file, and what the dialog edited
// since the last save would otherwise be lost.
void TrayApp::Pause() {
  if (ended || !running || inUnitMenu) return;
  host.Unit()->Stop();
  host.Save();
  running = false;
  icon.SetTip(Tooltip());
}

void TrayApp::Resume() {
  if (ended || running || inUnitMenu) return;
  host.Unit()->Start(window, 0);
  running = true;
  icon.SetTip(Tooltip());
}

void TrayApp::ToggleLogon() {
  if (ended) return;
  bool done = LogonEnabled() ? RemoveLogonCommand() : WriteLogonCommand(logonCommand);
  if (!done) MessageBoxW(window, kLogonFailed, kCaption, MB_ICONERROR | MB_OK);
}

void TrayApp::End() {
  if (ended) return;
  ended = true;
  if (ITarnDll* unit = host.Unit()) {
    unit->Stop();
    host.Save();
  }
  running = false;
  icon.Remove();
  host.ReleaseUnit();
  if (!inUnitMenu) Finish();
}

void TrayApp::Finish() {
  host.Unload();
  if (window) DestroyWindow(window);
}
