#include "tray/TrayIcon.h"

namespace {
const UINT kIconId = 1;
}

void TrayIcon::Init(HWND owner, UINT message, HICON image) {
  window = owner;
  callbackMessage = message;
  icon = image;
}

NOTIFYICONDATAW TrayIcon::Data(UINT flags, const std::wstring& tip) const {
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = kIconId;
  data.uFlags = flags;
  data.uCallbackMessage = callbackMessage;
  data.hIcon = icon;
  lstrcpynW(data.szTip, tip.c_str(), ARRAYSIZE(data.szTip));
  return data;
}

bool TrayIcon::Add(const std::wstring& tip) {
  NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP, tip);
  // After a new taskbar the shell has forgotten the icon; one it still knows is
  // refused, so it is modified in place instead.
  shown = Shell_NotifyIconW(NIM_ADD, &data) || Shell_NotifyIconW(NIM_MODIFY, &data);
  return shown;
}

bool TrayIcon::SetTip(const std::wstring& tip) {
  if (!shown) return false;
  NOTIFYICONDATAW data = Data(NIF_TIP, tip);
  return Shell_NotifyIconW(NIM_MODIFY, &data) != 0;
}

bool TrayIcon::SetLook(HICON image, const std::wstring& tip) {
  icon = image;
  if (!shown) return false;
  NOTIFYICONDATAW data = Data(NIF_ICON | NIF_TIP, tip);
  return Shell_NotifyIconW(NIM_MODIFY, &data) != 0;
}

bool TrayIcon::Notify(const std::wstring& title, const std::wstring& text) {
  if (!shown) return false;
  NOTIFYICONDATAW data = Data(NIF_INFO, std::wstring());
  data.dwInfoFlags = NIIF_INFO;
  lstrcpynW(data.szInfoTitle, title.c_str(), ARRAYSIZE(data.szInfoTitle));
  lstrcpynW(data.szInfo, text.c_str(), ARRAYSIZE(data.szInfo));
  return Shell_NotifyIconW(NIM_MODIFY, &data) != 0;
}

void TrayIcon::Remove() {
  if (!shown) return;
  NOTIFYICONDATAW data = Data(0, std::wstring());
  Shell_NotifyIconW(NIM_DELETE, &data);
  shown = false;
}
