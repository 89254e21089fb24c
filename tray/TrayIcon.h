// The program's one icon in the notification area: added, its tooltip changed and
// removed, its image changed, notes shown beside it, with the callback message the
// shell sends the window on a click.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>

class TrayIcon {
 public:
  TrayIcon() = default;
  ~TrayIcon() { Remove(); }
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  void Init(HWND window, UINT callbackMessage, HICON icon);
  // NIM_ADD; also after the taskbar was made anew, when the shell forgot the icon.
  bool Add(const std::wstring& tip);
  // NIM_MODIFY of the tooltip; false while the icon is not shown.
  bool SetTip(const std::wstring& tip);
  // Another image and tooltip from now on, the shown icon changed with them.
  bool SetLook(HICON image, const std::wstring& tip);
  // A balloon note (NIIF_INFO) beside the icon; the shell shows it without taking the
  // focus. False while the icon is not shown.
  bool Notify(const std::wstring& title, const std::wstring& text);
  void Remove();
  bool Shown() const { return shown; }

 private:
  NOTIFYICONDATAW Data(UINT flags, const std::wstring& tip) const;

  HWND window = nullptr;
  UINT callbackMessage = 0;
  HICON icon = nullptr;
  bool shown = false;
};
