#include "support/ControllerServer.h"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <standin/control.h>

HRESULT ServerCanUnloadNow() { return DllCanUnloadNow(); }

HRESULT ServerDirectInput8Create(HINSTANCE module, DWORD version, REFIID iid, LPVOID* out, LPUNKNOWN outer) {
  return DirectInput8Create(module, version, iid, out, outer);
}

HWND DestroyedWindow() {
  HWND window = standin::CreateTextWindow(L"");
  standin::DestroyTextWindow(window);
  return window;
}

// The stand-in's Reset() destroys its windows between tests: make one anew when needed.
HWND TestWindow() {
  static HWND window = nullptr;
  if (!IsWindow(window)) window = standin::CreateTextWindow(L"");
  return window;
}

#else

namespace {

// The test program imports zvjoy.dll for its scripting calls, so the module is loaded.
FARPROC ServerExport(const char* name) {
  FARPROC entry = GetProcAddress(GetModuleHandleW(L"zvjoy.dll"), name);
  EXPECT_NE(entry, nullptr) << name;
  return entry;
}

}  // namespace

HRESULT ServerCanUnloadNow() {
  typedef HRESULT(WINAPI * CanUnload)();
  // The step through void* avoids a compiler warning about casting between unlike function types.
  CanUnload canUnload = reinterpret_cast<CanUnload>(reinterpret_cast<void*>(ServerExport("DllCanUnloadNow")));
  return canUnload ? canUnload() : E_FAIL;
}

HRESULT ServerDirectInput8Create(HINSTANCE module, DWORD version, REFIID iid, LPVOID* out, LPUNKNOWN outer) {
  typedef HRESULT(WINAPI * Create8)(HINSTANCE, DWORD, REFIID, LPVOID*, LPUNKNOWN);
  Create8 create = reinterpret_cast<Create8>(reinterpret_cast<void*>(ServerExport("DirectInput8Create")));
  return create ? create(module, version, iid, out, outer) : E_FAIL;
}

HWND DestroyedWindow() {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(window, nullptr);
  DestroyWindow(window);
  return window;
}

HWND TestWindow() {
  // Created on the first call and kept; it belongs to the thread that made that call.
  static HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  return window;
}

#endif
