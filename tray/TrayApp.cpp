#include "tray/TrayApp.h"

#include <vector>

#include "base/HCMenu.h"
#include "base/TrackMenu.h"
#include "tray/ControllerName.h"
#include "tray/HostSettings.h"
#include "tray/Instance.h"
#include "tray/LogonRun.h"

namespace {

// Each item has its access key, as Japanese menus write it after the text.
const WCHAR kConfig[] = L"コンフィグ(&C)...";
const WCHAR kPause[] = L"一時停止(&P)";
const WCHAR kResume[] = L"再開(&R)";
const WCHAR kLogon[] = L"ログオン時に起動(&L)";
const WCHAR kNotes[] = L"通知を表示する(&N)";
const WCHAR kAbout[] = L"バージョン情報(&A)...";
const WCHAR kExit[] = L"終了(&X)";
const WCHAR kLogonFailed[] = L"ログオン時の起動を設定できませんでした。";
const WCHAR kNotesFailed[] = L"通知の設定を保存できませんでした。";
// The program's menu returns its choice; no WM_COMMAND travels.
const UINT kMenuFlags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON;
// Room for the library's path from GetInfo.
const DWORD kPathBuffer = 32768;

// A library text as a string; empty for none.
std::wstring Text(const WCHAR* text) { return text ? std::wstring(text) : std::wstring(); }

UINT Checked(bool on) { return on ? MF_CHECKED : MF_UNCHECKED; }

}  // namespace

const TrayApp::CommandRow TrayApp::kCommands[] = {
    {CMD_CONFIG, &TrayApp::OpenConfig, true},
    {CMD_PAUSE, &TrayApp::Pause, false},
    {CMD_RESUME, &TrayApp::Resume, false},
    {CMD_LOGON, &TrayApp::ToggleLogon, false},
    {CMD_NOTES, &TrayApp::ToggleNotes, false},
    {CMD_ABOUT, &TrayApp::ShowAbout, true},
    {CMD_EXIT, &TrayApp::End, false},
};

TrayApp::TrayApp(PluginHost& host, const std::wstring& instanceName, const std::wstring& logonCommand,
                 bool logonStart)
    : host(host), instanceName(instanceName), logonCommand(logonCommand), logonStart(logonStart) {}

TrayApp::~TrayApp() {
  // Without its window the unit was never started: nothing is down, and its settings
  // (perhaps a damaged file it could not read) are not written over.
  if (!window) {
    host.ReleaseUnit();
    return;
  }
  End();
  icon.Remove();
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
  controllerState = RegisterWindowMessageW(L"ZorvelixControllerState");

  ITarnDll* unit = host.Unit();
  DllText name = {};
  if (unit->GetName(&name)) unitName = Text(name.text);
  DllVersion version = {};
  std::vector<WCHAR> path(kPathBuffer);
  DllBuffer pathBuffer = {kPathBuffer, path.data()};
  DllText maker = {}, category = {};
  if (unit->GetInfo(&version, &pathBuffer, &maker, &category)) {
    version.suffix[3] = 0;
    unitVersion.major = version.major;
    unitVersion.minor = version.minor;
    unitVersion.revision = version.revision;
    unitVersion.suffix = version.suffix;
    unitMaker = Text(maker.text);
    path.back() = 0;
    libraryPath = path.data();
  }
  DllIcon image = {};
  unit->GetIcon(&image);
  unitIcon = image.icon;
  greyIcon.Attach(GreyedCopy(unitIcon));
  showNotes = ReadHostFlag(kShowNotesValue, true);
  // 0 means no controller yet: the unit waits for one and takes it when it comes.
  unit->Start(window, 0);
  running = true;
  icon.Init(window, kIconMessage, unitIcon);
  icon.Add(Tooltip());
  // The logon entry exists only once the user has used the program.
  if (!logonStart && !ReadHostFlag(kFirstStartShownValue, false) && Note(kFirstStartNote))
    WriteHostFlag(kFirstStartShownValue, true);
  return true;
}

UnitState TrayApp::State() const {
  if (!running) return STATE_STOPPED;
  return controllerInUse ? STATE_IN_USE : STATE_WAITING;
}

std::wstring TrayApp::Tooltip() const { return TooltipText(unitName, unitVersion, State(), controllerName); }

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
  if (message == controllerState && controllerState) {
    OnControllerState(wParam, lParam);
    return 0;
  }
  switch (message) {
    case kIconMessage:
      OnIcon(lParam);
      return 0;
    case kAgainMessage:
      if (!ended) Note(kAlreadyRunningNote);
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_CLOSE:
      End();
      return 0;
    case WM_QUERYENDSESSION:
      // The session may still go on; what is edited is on disk either way.
      if (!ended && host.Unit()) host.Save();
      return TRUE;
    case WM_ENDSESSION:
      // No one would see a note now.
      if (wParam) EndUnit(false);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void TrayApp::OnIcon(LPARAM mouse) {
  if (ended) return;
  if (mouse == WM_LBUTTONUP) {
    if (afterDoubleClick) afterDoubleClick = false;
    else SetTimer(window, kClickTimer, GetDoubleClickTime(), nullptr);
  } else if (mouse == WM_LBUTTONDBLCLK) {
    KillTimer(window, kClickTimer);
    afterDoubleClick = true;
    OpenConfig();
  } else if (mouse == WM_RBUTTONUP) {
    ShowOwnMenu();
  }
}

void TrayApp::OnTimer(UINT_PTR timer) {
  KillTimer(window, timer);
  if (timer == kClickTimer) {
    ShowUnitMenu(0);
  } else if (timer == kLingerTimer && lingering) {
    lingering = false;
    icon.Remove();
    if (!inUnitMenu) Finish();
  }
}

void TrayApp::OnControllerState(WPARAM inUse, LPARAM id) {
  // Paused, the icon says 停止中 whatever a late message says.
  if (ended || !running) return;
  bool nowInUse = inUse == 1;
  LONG nowId = nowInUse ? static_cast<LONG>(id) : -1;
  bool taken = nowInUse && (!controllerInUse || nowId != controllerId);
  bool lost = !nowInUse && controllerInUse;
  // The state right after a start is what the tooltip shows; only changes are noted.
  bool change = stateReported;
  stateReported = true;
  controllerInUse = nowInUse;
  controllerId = nowId;
  if (taken) controllerName = ControllerName(nowId);
  icon.SetTip(Tooltip());
  if (!change || !showNotes) return;
  if (taken) Note(ControllerTakenNote(controllerName));
  else if (lost) Note(kControllerLostNote);
}

void TrayApp::ShowUnitMenu(int32_t value) {
  if (ended) return;
  // A click while the unit's menu or dialog is open: the unit brings that one forward.
  bool outer = !inUnitMenu;
  inUnitMenu = true;
  HWND owner = window;
  host.Unit()->ShowMenu(value, &owner);
  if (!outer) return;
  inUnitMenu = false;
  // An end asked for while the unit's menu or dialog was open finishes now, with
  // nothing of the library's left on the stack.
  if (ended) {
    if (!lingering) Finish();
  } else {
    PostMessageW(window, WM_NULL, 0, 0);  // as after the program's own menu
  }
}

void TrayApp::ShowOwnMenu() {
  if (ended) return;
  HWND before = GetForegroundWindow();
  HCMenu menu(BuildMenu());
  int command = TrackMenuAtCursor(menu.Get(), kMenuFlags, window, nullptr);
  // The shell's notification-area menus close properly only with a message after them.
  PostMessageW(window, WM_NULL, 0, 0);
  menu.Close();
  const CommandRow* row = Find(command);
  // The menu took the foreground; the window the user was in gets it back before the
  // command runs, so the key-ups of a pause or an end reach it.
  if (row && !row->opensWindow && before && before != window && IsWindow(before)) SetForegroundWindow(before);
  if (row) (this->*row->action)();
}

HMENU TrayApp::BuildMenu() const {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  // Start reloads the settings file: not while the unit's dialog edits the table.
  UINT pauseState = inUnitMenu ? MF_GRAYED : MF_ENABLED;
  AppendMenuW(menu, MF_STRING, CMD_CONFIG, kConfig);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | pauseState, running ? CMD_PAUSE : CMD_RESUME, running ? kPause : kResume);
  AppendMenuW(menu, MF_STRING | Checked(LogonEnabled()), CMD_LOGON, kLogon);
  AppendMenuW(menu, MF_STRING | Checked(showNotes), CMD_NOTES, kNotes);
  AppendMenuW(menu, MF_STRING, CMD_ABOUT, kAbout);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, CMD_EXIT, kExit);
  return menu;
}

const TrayApp::CommandRow* TrayApp::Find(int command) const {
  for (const CommandRow& row : kCommands)
    if (row.command == command) return &row;
  return nullptr;
}

void TrayApp::Run(int command) {
  if (const CommandRow* row = Find(command)) (this->*row->action)();
}

bool TrayApp::LogonEnabled() const {
  std::wstring stored;
  return ReadLogonCommand(&stored) && lstrcmpiW(stored.c_str(), logonCommand.c_str()) == 0;
}

bool TrayApp::Note(const std::wstring& text) { return icon.Notify(kProductName, text); }

std::wstring TrayApp::SettingsPath() const { return SettingsPathBeside(libraryPath); }

// Saved as well: the next Start reads the settings file, and what the dialog edited
// since the last save would otherwise be lost.
void TrayApp::Pause() {
  if (ended || !running || inUnitMenu) return;
  host.Unit()->Stop();
  bool saved = host.Save() != 0;
  running = false;
  controllerInUse = false;
  icon.SetLook(PausedIcon(), Tooltip());
  if (!saved) Note(SaveFailedNote(SettingsPath()));
}

void TrayApp::Resume() {
  if (ended || running || inUnitMenu) return;
  stateReported = false;
  host.Unit()->Start(window, 0);
  running = true;
  icon.SetLook(RunningIcon(), Tooltip());
}

void TrayApp::OpenConfig() { ShowUnitMenu(kShowMenuConfig); }

void TrayApp::ToggleLogon() {
  if (ended) return;
  bool done = LogonEnabled() ? RemoveLogonCommand() : WriteLogonCommand(logonCommand);
  if (!done) MessageBoxW(window, kLogonFailed, kProductName, MB_ICONERROR | MB_OK);
}

void TrayApp::ToggleNotes() {
  if (ended) return;
  showNotes = !showNotes;
  if (!WriteHostFlag(kShowNotesValue, showNotes)) MessageBoxW(window, kNotesFailed, kProductName, MB_ICONERROR | MB_OK);
}

void TrayApp::ShowAbout() {
  if (ended || aboutOpen) return;
  aboutOpen = true;
  std::wstring text = AboutText(unitName, unitVersion, unitMaker, libraryPath);
  MessageBoxW(window, text.c_str(), kProductName, MB_ICONINFORMATION | MB_OK);
  aboutOpen = false;
}

void TrayApp::End() { EndUnit(true); }

void TrayApp::EndUnit(bool noteFailedSave) {
  if (ended) return;
  ended = true;
  bool saved = true;
  if (ITarnDll* unit = host.Unit()) {
    unit->Stop();
    saved = host.Save() != 0;
  }
  running = false;
  if (window) KillTimer(window, kClickTimer);
  host.ReleaseUnit();
  // The note needs the icon: both stay a while, then the program ends.
  if (!saved && noteFailedSave && Note(SaveFailedNote(SettingsPath())) &&
      SetTimer(window, kLingerTimer, lingerMs, nullptr)) {
    lingering = true;
    return;
  }
  icon.Remove();
  if (!inUnitMenu) Finish();
}

void TrayApp::Finish() {
  icon.Remove();
  host.Unload();
  if (window) DestroyWindow(window);
}
