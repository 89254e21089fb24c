#include "hosts/common/HostWindow.h"

#include <cstdio>

namespace {

const wchar_t kClassName[] = L"ZorvelixHostWindow";

struct MessageName {
  UINT message;
  const char* name;
};

// The messages a host sees from synthetic keyboard, mouse-button and wheel input.
const MessageName kRecorded[] = {
    {WM_KEYDOWN, "WM_KEYDOWN"},         {WM_KEYUP, "WM_KEYUP"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},   {WM_SYSKEYUP, "WM_SYSKEYUP"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"}, {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"}, {WM_MBUTTONUP, "WM_MBUTTONUP"},
    {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},   {WM_MOUSEHWHEEL, "WM_MOUSEHWHEEL"},
};

struct KeyName {
  WPARAM key;
  const char* name;
};

const KeyName kKeys[] = {
    {VK_RETURN, "VK_RETURN"}, {VK_LEFT, "VK_LEFT"},   {VK_RIGHT, "VK_RIGHT"}, {VK_UP, "VK_UP"},
    {VK_DOWN, "VK_DOWN"},     {VK_SPACE, "VK_SPACE"}, {VK_ESCAPE, "VK_ESCAPE"}, {VK_SHIFT, "VK_SHIFT"},
    {VK_CONTROL, "VK_CONTROL"}, {VK_MENU, "VK_MENU"}, {VK_TAB, "VK_TAB"},
};

// A null result doubles as the test for messages that are not recorded: Record then returns false
// and Proc passes the message on.
const char* RecordedName(UINT message) {
  for (const MessageName& m : kRecorded)
    if (m.message == message) return m.name;
  return nullptr;
}

}  // namespace

HostWindow::HostWindow() : window(nullptr), ticksPerMs(1) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  // Counter ticks in one millisecond: a frequency of 10,000,000 gives 10,000, so 25,000 ticks
  // after origin read as 2.5 ms.
  ticksPerMs = static_cast<double>(f.QuadPart) / 1000.0;
  QueryPerformanceCounter(&origin);
}

HostWindow::~HostWindow() { Destroy(); }

bool HostWindow::Create(const wchar_t* title) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  RegisterClassW(&wc);  // fails harmlessly when a second window registers it again
  window = CreateWindowExW(0, kClassName, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 480, 320, nullptr, nullptr,
                           instance, this);
  if (!window) return false;
  KeepForeground();
  // Handles what creation and activation queued before the caller goes on.
  Pump();
  return true;
}

void HostWindow::Destroy() {
  if (window) DestroyWindow(window);
  window = nullptr;
}

void HostWindow::KeepForeground() {
  if (!window) return;
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetActiveWindow(window);
  SetFocus(window);
  RECT client;
  GetClientRect(window, &client);
  POINT middle = {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  // SetCursorPos takes screen coordinates, so the client-area point has to be converted first.
  ClientToScreen(window, &middle);
  SetCursorPos(middle.x, middle.y);
}

void HostWindow::Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void HostWindow::PumpFor(DWORD ms) {
  double end = Now() + ms;
  for (;;) {
    Pump();
    double left = end - Now();
    if (left <= 0) break;
    // Sleeps until input arrives or the time is up. The added 1 rounds up: 0.4 ms left would
    // otherwise become a wait of 0 and the loop would spin.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left) + 1, QS_ALLINPUT);
  }
}

bool HostWindow::WaitFor(const std::function<bool()>& ready, DWORD timeoutMs) {
  double end = Now() + timeoutMs;
  for (;;) {
    Pump();
    if (ready()) return true;
    double left = end - Now();
    // Asks once more at the deadline, so a condition that came true since the check above still
    // counts.
    if (left <= 0) return ready();
    // Wakes for input at once; otherwise looks again every few milliseconds.
    DWORD wait = left < 5 ? static_cast<DWORD>(left) + 1 : 5;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
  }
}

std::vector<HostMessage> HostWindow::Take() {
  std::vector<HostMessage> taken;
  // The swap leaves the log empty, so Count starts again from zero and any index kept into
  // Messages() no longer fits.
  taken.swap(messages);
  return taken;
}

int HostWindow::Count(UINT message, WPARAM wParam) const {
  int n = 0;
  for (const HostMessage& m : messages)
    if (m.message == message && m.wParam == wParam) ++n;
  return n;
}

double HostWindow::Now() const {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart - origin.QuadPart) / ticksPerMs;
}

std::string HostWindow::Describe(const HostMessage& m) {
  const char* name = RecordedName(m.message);
  char text[96];
  if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP) {
    const char* key = nullptr;
    for (const KeyName& k : kKeys)
      if (k.key == m.wParam) key = k.name;
    if (key) {
      std::snprintf(text, sizeof text, "%s %s", name, key);
    } else if ((m.wParam >= '0' && m.wParam <= '9') || (m.wParam >= 'A' && m.wParam <= 'Z')) {
      std::snprintf(text, sizeof text, "%s '%c'", name, static_cast<char>(m.wParam));
    } else {
      std::snprintf(text, sizeof text, "%s 0x%02X", name, static_cast<unsigned>(m.wParam));
    }
  } else if (m.message == WM_MOUSEWHEEL || m.message == WM_MOUSEHWHEEL) {
    std::snprintf(text, sizeof text, "%s %d", name, static_cast<int>(static_cast<short>(HIWORD(m.wParam))));
  } else {
    std::snprintf(text, sizeof text, "%s at %d,%d", name ? name : "?", static_cast<int>(static_cast<short>(LOWORD(m.lParam))),
                  static_cast<int>(static_cast<short>(HIWORD(m.lParam))));
  }
  return text;
}

bool HostWindow::Record(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!RecordedName(message)) return false;
  HostMessage m = {message, wParam, lParam, Now()};
  messages.push_back(m);
  return true;
}

LRESULT CALLBACK HostWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    CREATESTRUCTW* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    // The pointer given to CreateWindowExW arrives here. Messages sent before this one find no
    // user data, which is why self is tested below.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  HostWindow* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Recorded messages end here, except the system keys: those are logged and still go to
  // DefWindowProcW, which carries out Alt combinations such as Alt+F4.
  if (self && self->Record(message, wParam, lParam) && message != WM_SYSKEYDOWN && message != WM_SYSKEYUP) return 0;
  // Last message of the window, also when the user closed it. Clearing the handle keeps a later
  // Destroy from using a dead window.
  if (message == WM_NCDESTROY && self) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window = nullptr;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
