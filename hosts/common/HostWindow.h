// The host application's main window: kept in the foreground with the focus, it
// records every keyboard and mouse-button message it receives, with the time.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct HostMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  double ms;  // HostWindow::Now() when the window procedure saw it
};

class HostWindow {
 public:
  HostWindow();
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  bool Create(const wchar_t* title);
  void Destroy();
  HWND Handle() const { return window; }

  // Foreground, focus, and the cursor over the middle of the client area, so that
  // synthetic keys and mouse buttons come to this window.
  void KeepForeground();
  // Dispatches what is queued; PumpFor keeps doing so for `ms` milliseconds.
  void Pump();
  void PumpFor(DWORD ms);
  // Pumps until `ready` holds or `timeoutMs` has passed; the last answer of `ready`.
  bool WaitFor(const std::function<bool()>& ready, DWORD timeoutMs);

  const std::vector<HostMessage>& Messages() const { return messages; }
  std::vector<HostMessage> Take();
  int Count(UINT message, WPARAM wParam) const;
  // Milliseconds on the performance counter since the window was made.
  double Now() const;

  // "WM_KEYDOWN VK_RETURN" and the like.
  static std::string Describe(const HostMessage& m);

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool Record(UINT message, WPARAM wParam, LPARAM lParam);

  HWND window;
  std::vector<HostMessage> messages;
  LARGE_INTEGER origin;
  double ticksPerMs;
};
