// zorvelix-host's hidden window and everything it does: it starts the unit with itself
// as the unit's window, shows the icon with the unit's state, opens the unit's menu on a
// left click, its configuration dialog on a double click and its own menu on a right
// click, shows notes beside the icon, and ends the unit cleanly on 終了, WM_CLOSE (what
// --exit sends) and the end of the session.
#pragma once
#include <windows.h>

#include <string>

#include "tray/GreyIcon.h"
#include "tray/PluginHost.h"
#include "tray/TrayIcon.h"
#include "tray/TrayText.h"

class TrayApp {
 public:
  // The icon's clicks come as this message; lParam is the mouse message.
  static constexpr UINT kIconMessage = WM_APP + 1;
  // A second start for the same library asks the running one to say it runs.
  static constexpr UINT kAgainMessage = WM_APP + 2;
  // A left click waits this timer out (the double-click time) before the unit's menu
  // opens, since a double click opens the configuration dialog instead.
  static constexpr UINT_PTR kClickTimer = 1;
  // Keeps the icon, and the note of a failed save on it, for a while after the end.
  static constexpr UINT_PTR kLingerTimer = 2;
  static constexpr DWORD kLingerMs = 3000;
  // The program's own menu.
  enum Command { CMD_PAUSE = 100, CMD_RESUME, CMD_LOGON, CMD_EXIT, CMD_CONFIG, CMD_NOTES, CMD_ABOUT };

  // `logonCommand` is what the Run key gets for this program and this library;
  // `logonStart` says the Run key started it.
  TrayApp(PluginHost& host, const std::wstring& instanceName, const std::wstring& logonCommand,
          bool logonStart = false);
  ~TrayApp();
  TrayApp(const TrayApp&) = delete;
  TrayApp& operator=(const TrayApp&) = delete;

  // Makes the hidden window, starts the unit and shows the icon, with the first-start
  // note for a user who has not seen it; false when the window cannot be made.
  bool Create(HINSTANCE instance);
  HWND Window() const { return window; }
  bool Running() const { return running; }
  bool Ended() const { return ended; }
  std::wstring Tooltip() const;
  UnitState State() const;
  // The icon while running, and the greyed one while paused.
  HICON RunningIcon() const { return unitIcon; }
  HICON PausedIcon() const { return greyIcon ? greyIcon.Get() : unitIcon; }
  void SetLinger(DWORD ms) { lingerMs = ms; }

  // The commands of the program's menu; a command the menu does not offer now is ignored.
  void Run(int command);
  // The menu as it stands: コンフィグ, pause or resume, the logon item checked while the
  // Run key holds this program's command, the notes item, バージョン情報, then 終了.
  // The caller destroys it.
  HMENU BuildMenu() const;
  bool LogonEnabled() const;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void OnIcon(LPARAM mouse);
  void OnTimer(UINT_PTR timer);
  // What the unit posts: wParam 1 while a controller is in use, lParam its joystick id.
  void OnControllerState(WPARAM inUse, LPARAM id);
  // ShowMenu with this value: 0 for the unit's menu, kShowMenuConfig for its dialog.
  void ShowUnitMenu(int32_t value);
  void ShowOwnMenu();
  bool Note(const std::wstring& text);
  std::wstring SettingsPath() const;

  void Pause();
  void Resume();
  void OpenConfig();
  void ToggleLogon();
  void ToggleNotes();
  void ShowAbout();
  void End();
  // Stop (keys let go), Save, the unit released and the icon removed; the library is
  // let go and the window destroyed once no call into the unit is under way. A save
  // that failed is noted first, but not at the end of the session.
  void EndUnit(bool noteFailedSave);
  void Finish();

  typedef void (TrayApp::*Action)();
  struct CommandRow {
    int command;
    Action action;
    bool opensWindow;  // keeps the foreground the menu took, for the window it opens
  };
  static const CommandRow kCommands[];
  const CommandRow* Find(int command) const;

  PluginHost& host;
  std::wstring instanceName;
  std::wstring logonCommand;
  bool logonStart;
  HWND window = nullptr;
  UINT taskbarCreated = 0;
  UINT controllerState = 0;
  TrayIcon icon;
  HICON unitIcon = nullptr;
  HCIcon greyIcon;
  std::wstring unitName;
  UnitVersion unitVersion;
  std::wstring unitMaker;
  std::wstring libraryPath;
  bool running = false;
  bool controllerInUse = false;
  LONG controllerId = -1;
  std::wstring controllerName;
  bool stateReported = false;  // the unit has told its state since it was started
  bool showNotes = true;
  bool afterDoubleClick = false;  // the button-up that ends a double click opens nothing
  bool inUnitMenu = false;  // the unit's menu or one of its dialogs is open beneath us
  bool aboutOpen = false;
  bool ended = false;
  bool lingering = false;
  DWORD lingerMs = kLingerMs;
};
