// zorvelix_inputreader.exe: reads the keyboard and the mouse buttons the ways games
// do, in a process of its own, and reports what it saw on its standard output.
//
// A foreground window of its own reads DirectInput's keyboard (buffered, key codes
// from scan codes) and mouse (buttons), Raw Input for the keyboard (make code and E0
// flag) and its own key messages (scan code and extended bit in lParam). Raw Input
// is registered for the keyboard only: a process that takes the mouse's raw input
// loses the buttons on DirectInput's mouse under Wine.
//
// It prints "ready" once it has the foreground and every reader is on, then records
// until the end marker has come through every reader: the key kEndKey (scan code
// kEndScan) down and up, then one wheel notch. It then prints one line per event and
// what is still down, and "end":
//   dik <code> <1 down, 0 up>       DirectInput keyboard
//   btn <button> <1 down, 0 up>     DirectInput mouse
//   raw <make> <flags> <vkey> <message>
//   msg <message> <wParam> <lParam>
//   held-dik <code> / held-btn <button> / held-vk <vk>
// Numbers are hexadecimal. Without the marker within kLimitMs of "ready" it reports
// what it has, with "timeout" before "end", and exits with 2.
#include <windows.h>
#include <dinput.h>

#include <cstdio>
#include <string>
#include <vector>

#include "reader/ReaderProtocol.h"

namespace {

const DWORD kLimitMs = 30000;
const DWORD kBufferSize = 1024;

std::vector<std::string> lines;
bool endKeyMessage = false, endKeyRaw = false;

void Note(const char* format, unsigned a, unsigned b, unsigned c = 0, unsigned d = 0) {
  char line[96];
  std::snprintf(line, sizeof line, format, a, b, c, d);
  lines.push_back(line);
}

void ReadRawKeyboard(HRAWINPUT handle) {
  RAWINPUT input;
  UINT size = sizeof input;
  if (GetRawInputData(handle, RID_INPUT, &input, &size, sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1)) return;
  if (input.header.dwType != RIM_TYPEKEYBOARD) return;
  const RAWKEYBOARD& key = input.data.keyboard;
  Note("raw %x %x %x %x", key.MakeCode, key.Flags, key.VKey, key.Message);
  if (key.MakeCode == kEndScan && (key.Flags & RI_KEY_BREAK)) endKeyRaw = true;
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INPUT:
      ReadRawKeyboard(reinterpret_cast<HRAWINPUT>(lParam));
      break;  // the default handling frees the input
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // Not to the default handling: Alt and F10 would open the window's menu.
      Note("msg %x %x %x", message, static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
      if (message == WM_KEYUP && wParam == kEndKey) endKeyMessage = true;
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_CONTEXTMENU:
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A DirectInput device on `window`, buffered, signalling `event` on new data.
IDirectInputDevice8W* OpenDevice(IDirectInput8W* input, REFGUID guid, LPCDIDATAFORMAT format, HWND window,
                                 HANDLE event) {
  IDirectInputDevice8W* device = nullptr;
  if (FAILED(input->CreateDevice(guid, &device, nullptr))) return nullptr;
  DIPROPDWORD buffer = {};
  buffer.diph.dwSize = sizeof buffer;
  buffer.diph.dwHeaderSize = sizeof buffer.diph;
  buffer.diph.dwHow = DIPH_DEVICE;
  buffer.dwData = kBufferSize;
  if (FAILED(device->SetDataFormat(format)) || FAILED(device->SetCooperativeLevel(window, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE)) ||
      FAILED(device->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph)) || FAILED(device->SetEventNotification(event))) {
    device->Release();
    return nullptr;
  }
  return device;
}

struct Readers {
  IDirectInputDevice8W* keyboard = nullptr;
  IDirectInputDevice8W* mouse = nullptr;
  bool endKeyDik = false, endWheel = false;

  bool Done() const { return endKeyMessage && endKeyRaw && endKeyDik && endWheel; }

  void Drain() {
    DIDEVICEOBJECTDATA data[64];
    for (;;) {
      DWORD n = 64;
      HRESULT hr = keyboard->GetDeviceData(sizeof data[0], data, &n, 0);
      if (hr == DI_BUFFEROVERFLOW) lines.push_back("overflow keyboard");
      if (FAILED(hr) || !n) break;
      for (DWORD i = 0; i < n; ++i) {
        Note("dik %x %x", data[i].dwOfs, (data[i].dwData & 0x80) ? 1u : 0u);
        if (data[i].dwOfs == kEndScan && !(data[i].dwData & 0x80)) endKeyDik = true;
      }
    }
    for (;;) {
      DWORD n = 64;
      HRESULT hr = mouse->GetDeviceData(sizeof data[0], data, &n, 0);
      if (hr == DI_BUFFEROVERFLOW) lines.push_back("overflow mouse");
      if (FAILED(hr) || !n) break;
      for (DWORD i = 0; i < n; ++i) {
        DWORD offset = data[i].dwOfs;
        if (offset == DIMOFS_Z) endWheel = true;
        if (offset >= DIMOFS_BUTTON0 && offset <= DIMOFS_BUTTON7)
          Note("btn %x %x", offset - DIMOFS_BUTTON0, (data[i].dwData & 0x80) ? 1u : 0u);
      }
    }
  }

  void NoteHeld() {
    BYTE keys[256] = {};
    if (SUCCEEDED(keyboard->GetDeviceState(sizeof keys, keys)))
      for (unsigned code = 0; code < 256; ++code)
        if (keys[code] & 0x80) Note("held-dik %x", code, 0);
    DIMOUSESTATE2 state = {};
    if (SUCCEEDED(mouse->GetDeviceState(sizeof state, &state)))
      for (unsigned button = 0; button < 8; ++button)
        if (state.rgbButtons[button] & 0x80) Note("held-btn %x", button, 0);
    BYTE vks[256] = {};
    if (GetKeyboardState(vks))
      for (unsigned vk = 1; vk < 256; ++vk)
        if (vks[vk] & 0x80) Note("held-vk %x", vk, 0);
  }
};

void Say(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

HWND MakeWindow(HINSTANCE instance) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"ZorvelixInputReader";
  if (!RegisterClassW(&wc)) return nullptr;
  return CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"input reader", WS_POPUP | WS_VISIBLE, 60, 60, 400, 300,
                         nullptr, nullptr, instance, nullptr);
}

// The foreground and the focus, and every reader on; false when they cannot be had.
bool TakeInput(HWND window, IDirectInput8W* input, Readers& readers, HANDLE events[2]) {
  DWORD start = GetTickCount();
  while (GetForegroundWindow() != window) {
    if (GetTickCount() - start > 5000) return false;
    SetForegroundWindow(window);
    SetActiveWindow(window);
    Pump();
    Sleep(10);
  }
  SetFocus(window);
  SetCursorPos(260, 210);
  RAWINPUTDEVICE keyboard = {0x01, 0x06, 0, window};  // generic desktop, keyboard
  if (!RegisterRawInputDevices(&keyboard, 1, sizeof keyboard)) return false;
  readers.keyboard = OpenDevice(input, GUID_SysKeyboard, &c_dfDIKeyboard, window, events[0]);
  readers.mouse = OpenDevice(input, GUID_SysMouse, &c_dfDIMouse2, window, events[1]);
  if (!readers.keyboard || !readers.mouse) return false;
  return SUCCEEDED(readers.keyboard->Acquire()) && SUCCEEDED(readers.mouse->Acquire());
}

}  // namespace

int main() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND window = MakeWindow(instance);
  IDirectInput8W* input = nullptr;
  // DirectInput8Create, not CoCreateInstance: the platform's own DirectInput, whatever
  // class the machine registers.
  if (!window || FAILED(DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8W,
                                           reinterpret_cast<void**>(&input), nullptr))) {
    Say("failed to open");
    return 1;
  }
  HANDLE events[2] = {CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  Readers readers;
  if (!TakeInput(window, input, readers, events)) {
    Say("failed to take the input");
    return 1;
  }
  Say("ready");

  DWORD start = GetTickCount();
  while (!readers.Done() && GetTickCount() - start < kLimitMs) {
    MsgWaitForMultipleObjects(2, events, FALSE, 20, QS_ALLINPUT);
    Pump();
    readers.Drain();
  }
  bool done = readers.Done();
  readers.NoteHeld();
  for (const std::string& line : lines) Say(line.c_str());
  if (!done) Say("timeout");
  Say("end");
  readers.keyboard->Unacquire();
  readers.mouse->Unacquire();
  readers.keyboard->Release();
  readers.mouse->Release();
  input->Release();
  DestroyWindow(window);
  return done ? 0 : 2;
}
