// zorvelix-host.exe: hosts zorvelix.dll in the notification area for people without
// the host application.
//   zorvelix-host.exe [path of zorvelix.dll]         starts, once per library
//   zorvelix-host.exe --exit [path of zorvelix.dll]  ends the running instance
//   --logon, put there by the Run key, marks a start at logon
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "base/HCHandle.h"
#include "tray/Instance.h"
#include "tray/PluginHost.h"
#include "tray/TrayApp.h"
#include "tray/TrayText.h"

namespace {

const WCHAR kLibraryName[] = L"zorvelix.dll";
// How long --exit waits for the instance to go: it needs well under a second.
const DWORD kExitWait = 5000;

std::vector<std::wstring> Arguments() {
  std::vector<std::wstring> args;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!list) return args;
  for (int i = 1; i < count; ++i) args.push_back(list[i]);
  LocalFree(list);
  return args;
}

int Fail(HostFault fault, const std::wstring& path) {
  MessageBoxW(nullptr, FaultText(fault, path).c_str(), kProductName, MB_ICONERROR | MB_OK | MB_SETFOREGROUND);
  return 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // Before anything can load a library: none is taken from the program's folder.
  RestrictLibrarySearch();
  // A library that cannot be loaded is reported in our own words, not by the loader.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HostArguments args = ParseArguments(Arguments());
  if (!args.valid) return Fail(FAULT_USAGE, std::wstring());

  std::wstring program = ProgramPath();
  std::wstring library;
  if (args.library.empty()) library = program.substr(0, program.find_last_of(L"\\/") + 1) + kLibraryName;
  else library = FullPath(args.library);
  std::wstring key = InstanceKey(library);
  if (args.exit) return EndRunningInstance(key, kExitWait) ? 0 : 1;

  // The first instance for this library holds the mutex for its whole life.
  HCHandle single(CreateMutexW(nullptr, FALSE, InstanceMutexName(key).c_str()));
  if (single && GetLastError() == ERROR_ALREADY_EXISTS) {
    // The running one says so beside its icon, so the user sees the start was heard.
    HWND running = args.logon ? nullptr : FindInstanceWindow(key);
    if (running) PostMessageW(running, TrayApp::kAgainMessage, 0, 0);
    return 0;
  }

  PluginHost host;
  HostFault fault = host.Open(library);
  if (fault != FAULT_NONE) return Fail(fault, library);
  TrayApp app(host, InstanceName(key), LogonCommand(program, args.library.empty() ? std::wstring() : library),
              args.logon);
  if (!app.Create(instance)) return Fail(FAULT_NO_WINDOW, library);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
