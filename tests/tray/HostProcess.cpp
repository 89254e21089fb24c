/*
 * Runs the host program as a separate process and lets a test watch its windows, read its dialogs
 * and work the virtual controller inside it. Launch comes first, as the other calls use the
 * process handle and id it stores. AttachPad must then succeed before Pad can send commands,
 * because it finds the address at which Pad starts its remote thread. The longer waits dispatch
 * this thread's messages so that its own windows keep answering.
 */
#include "tray/HostProcess.h"

#include <psapi.h>

#include "hosts/common/TarnHost.h"

namespace {

// The criteria and result of one EnumWindows pass; a null title accepts any title.
struct WindowQuery {
  DWORD process;
  const wchar_t* className;
  const wchar_t* title;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  WindowQuery* q = reinterpret_cast<WindowQuery*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // Returning TRUE moves on to the next window; FALSE, given on a match, ends the enumeration.
  if (owner != q->process || !IsWindowVisible(window)) return TRUE;
  WCHAR name[64] = {};
  GetClassNameW(window, name, 63);
  if (lstrcmpiW(name, q->className) != 0) return TRUE;
  if (q->title) {
    WCHAR title[256] = {};
    GetWindowTextW(window, title, 255);
    if (lstrcmpW(title, q->title) != 0) return TRUE;
  }
  q->found = window;
  return FALSE;
}

BOOL CALLBACK CollectStatic(HWND child, LPARAM param) {
  WCHAR name[32] = {};
  GetClassNameW(child, name, 31);
  if (lstrcmpiW(name, L"Static") != 0) return TRUE;
  WCHAR text[1024] = {};
  DWORD_PTR length = 0;
  // GetWindowTextW cannot read a control's text in another process, so WM_GETTEXT is sent instead.
  // The time limit keeps a hung host from blocking the test; its entry is then an empty text.
  SendMessageTimeoutW(child, WM_GETTEXT, 1023, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, &length);
  reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(text);
  return TRUE;
}

// The module of the process whose file name ends in `name`.
HMODULE RemoteModule(HANDLE process, const wchar_t* name) {
  HMODULE modules[512];
  DWORD bytes = 0;
  if (!EnumProcessModules(process, modules, sizeof modules, &bytes)) return nullptr;
  for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
    WCHAR base[MAX_PATH] = {};
    if (GetModuleBaseNameW(process, modules[i], base, MAX_PATH) && lstrcmpiW(base, name) == 0) return modules[i];
  }
  return nullptr;
}

}  // namespace

DWORD WaitPumping(HANDLE object, DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 0x20
    // ms.
    DWORD spent = GetTickCount() - start;
    DWORD result = MsgWaitForMultipleObjects(1, &object, FALSE, spent >= ms ? 0 : ms - spent, QS_ALLINPUT);
    // This value means that messages are waiting. Everything else, whether the object was
    // signalled, time ran out or the wait failed, goes back to the caller.
    if (result != WAIT_OBJECT_0 + 1) return result;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

std::wstring HostProgramPath() { return ProgramFolder() + L"zorvelix-host.exe"; }

HostProcess::~HostProcess() {
  Kill();
  if (process) CloseHandle(process);
}

bool HostProcess::Launch(const std::vector<std::wstring>& args, const std::wstring& copy) {
  std::wstring program = copy.empty() ? HostProgramPath() : copy;
  std::wstring command = L"\"" + program + L"\"";
  for (const std::wstring& arg : args) command += L" \"" + arg + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // CreateProcessW may write into its command line, so it gets the string's own buffer and not a
  // constant one.
  if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return false;
  CloseHandle(info.hThread);
  process = info.hProcess;
  id = info.dwProcessId;
  return true;
}

DWORD HostProcess::WaitExit(DWORD ms) {
  // STILL_ACTIVE also stands for no process and for a wait that ran out.
  if (!process || WaitPumping(process, ms) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process, &code);
  return code;
}

bool HostProcess::Alive() const { return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

void HostProcess::Kill() {
  if (Alive()) {
    TerminateProcess(process, 99);
    // TerminateProcess returns before the process is gone, so its end is awaited. WaitExit then
    // reports 99 for a host killed here.
    WaitForSingleObject(process, 5000);
  }
}

HWND HostProcess::WaitWindow(const wchar_t* className, const wchar_t* title, DWORD ms) const {
  DWORD start = GetTickCount();
  for (;;) {
    WindowQuery q = {id, className, title, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&q));
    if (q.found) return q.found;
    // Tested after the search, so even a limit of 0 looks once.
    if (GetTickCount() - start >= ms) return nullptr;
    // Keep this thread's own windows answering while it waits.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(20);
  }
}

std::vector<std::wstring> HostProcess::Statics(HWND dialog) {
  std::vector<std::wstring> texts;
  EnumChildWindows(dialog, CollectStatic, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

bool HostProcess::AttachPad(DWORD ms) {
  HMODULE local = LoadLibraryW((ProgramFolder() + L"zvjoy.dll").c_str());
  if (!local) return false;
  char* localScript = reinterpret_cast<char*>(GetProcAddress(local, "VjRemote"));
  DWORD start = GetTickCount();
  HMODULE remote = nullptr;
  while (!(remote = RemoteModule(process, L"zvjoy.dll")) && GetTickCount() - start < ms) Sleep(20);
  // The function lies at the same offset from the module's base in both processes. With the local
  // base at 0x10000000, VjRemote at 0x10001230 and the remote base at 0x20000000, the remote
  // address is 0x20001230.
  if (remote && localScript)
    remoteScript = reinterpret_cast<char*>(remote) + (localScript - reinterpret_cast<char*>(local));
  FreeLibrary(local);
  return remoteScript != nullptr;
}

DWORD HostProcess::Pad(int op, int device, int a, int b) {
  if (!remoteScript) return 0xFFFFFFFFu;
  VjRemoteCommand command = {op, device, a, b};
  // A pointer into this process means nothing in the host, so the command is copied into memory
  // allocated there.
  void* remote = VirtualAllocEx(process, nullptr, sizeof command, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!remote) return 0xFFFFFFFFu;
  DWORD answer = 0xFFFFFFFFu;
  if (WriteProcessMemory(process, remote, &command, sizeof command, nullptr)) {
    HANDLE thread = CreateRemoteThread(process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(remoteScript),
                                       remote, 0, nullptr);
    if (thread) {
      WaitPumping(thread, 5000);
      // The thread's exit code carries the command's answer. If the thread is still running after
      // the 5 s, this reads STILL_ACTIVE instead.
      GetExitCodeThread(thread, &answer);
      CloseHandle(thread);
    }
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return answer;
}
