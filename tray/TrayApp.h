// zorvelix-host's hidden window and everything it does: it starts the unit with itself
// as the unit's window, shows the icon, opens the unit's menu on a left click and its
// own menu on a right click, and ends the unit cleanly on 終了, WM_CLOSE (what
// --exit sends) and the end of the session.
#pragma once
#include <windows.h>

#include <string>

#include "tray/PluginHost.h"
#include "tray/TrayIcon.h"
#include "tray/TrayText.h"

class TrayApp {
 public:
  // The icon's clicks come as this message; lParam is the mouse message.
  static constexpr UINT kIconMessage = WM_APP + 1;
  // The program's own menu.
  enum Command { CMD_PAUSE = 100, CMD_RESUME, CMD_LOGON, CMD_EXIT };

  // `logonCommand` is what the Run key gets for this program and this library.
  TrayApp(PluginHost& host, const std::wstring& instanceName, const std::wstring& logonCommand);
  ~TrayApp();
  TrayApp(const TrayApp&) = delete;
  TrayApp& operator=(const TrayApp&) = delete;

  // Makes the hidden window, starts the unit and shows the icon; false when the
  // window cannot be made.
  bool Create(HINSTANCE instance);
  HWND Window() const { return window; }
  bool Running() const { return running; }
  bool Ended() const { return ended; }
  std::wstring Tooltip() const;

  // The commands of the program's menu; a command the menu does not offer now is ignored.
  void Run(int command);
  // The menu as it stands: pause or resume, the logon item checked while the Run key
  // holds this program's command, then 終了. The caller destroys it.
  HMENU BuildMenu() const;
  bool LogonEnabled() const;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void OnIcon(LPARAM mouse);
  void ShowUnitMenu();
  void ShowOwnMenu();

  void Pause();
  void Resume();
  void ToggleLogon();
  // Stop (keys let go), Save, the icon removed and the unit released; the library is
  // let go and the window destroyed once no call into the unit is under way.
  void End();
  void Finish();

  typedef void (TrayApp::*Action)();
  struct CommandRow {
    int command;
    Action action;
  };
  static const CommandRow kCommands[];

  PluginHost& host;
  std::wstring instanceName;
  std::wstring logonCommand;
  HWND window = nullptr;
  UINT taskbarCreated = 0;
  TrayIcon icon;
  std::wstring unitName;
  UnitVersion unitVersion;
  bool running = false;
  bool inUnitMenu = false;  // the unit's menu or one of its dialogs is open beneath us
  bool ended = false;
};
