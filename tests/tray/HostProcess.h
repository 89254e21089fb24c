// zorvelix-host.exe run as a process of its own, as a user runs it, and the virtual
// controller of that process scripted from the test: the model lives in the process's
// own zvjoy.dll, reached by a thread the test starts there (vjoy/RemoteScript.h).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "vjoy/RemoteScript.h"

class HostProcess {
 public:
  HostProcess() = default;
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // build/win32/zorvelix-host.exe (or the copy at `program`) with these arguments, each quoted.
  bool Launch(const std::vector<std::wstring>& args, const std::wstring& program = std::wstring());
  // Waits for the process to end; its exit code, or STILL_ACTIVE when it did not.
  DWORD WaitExit(DWORD ms);
  bool Alive() const;
  DWORD Id() const { return id; }
  HANDLE Handle() const { return process; }
  // Ends it the hard way, for a test that failed with it still running.
  void Kill();

  // A visible top-level window of the process of this class (and this title, unless
  // null), waited for up to `ms`; null when none came.
  HWND WaitWindow(const wchar_t* className, const wchar_t* title, DWORD ms) const;
  // The texts of its static controls, in order: a message box's message is among them.
  static std::vector<std::wstring> Statics(HWND dialog);

  // Finds zvjoy.dll in the process, loaded once the unit has started; false when it
  // did not come within `ms`.
  bool AttachPad(DWORD ms);
  DWORD Pad(int op, int device = 0, int a = 0, int b = 0);

 private:
  HANDLE process = nullptr;
  DWORD id = 0;
  void* remoteScript = nullptr;  // VjRemote in the process
};

// WaitForSingleObject that keeps this thread's messages and hooks answered meanwhile:
// the test's low-level keyboard hook holds up every key sent while its thread is blocked.
DWORD WaitPumping(HANDLE object, DWORD ms);

// zorvelix-host.exe's full path, beside the test program.
std::wstring HostProgramPath();
