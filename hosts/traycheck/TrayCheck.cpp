// Starts a zorvelix-host.exe, waits until it is up, asks it to end with a second start
// given --exit, and checks that both end well and that the settings were written
// beside its DLL: zorvelix_traycheck.exe PATH\zorvelix-host.exe. The release check
// runs it on the program unpacked from the zip. Exit code 0 when all went well.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Generous: a start and an end take a fraction of a second; these only keep a
// program that hangs from holding the check for ever.
const DWORD kStartWait = 20000;
const DWORD kEndWait = 20000;

std::string Utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
  return out;
}

class Process {
 public:
  ~Process() {
    if (info.hProcess) CloseHandle(info.hProcess);
    if (info.hThread) CloseHandle(info.hThread);
  }
  bool Start(const std::wstring& exe, const wchar_t* arguments) {
    std::wstring line = L"\"" + exe + L"\"" + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    return CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
  }
  // The exit code, or -1 when the process did not end in time.
  long End(DWORD wait) {
    if (WaitForSingleObject(info.hProcess, wait) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    return static_cast<long>(code);
  }
  void Kill() { TerminateProcess(info.hProcess, 99); }
  PROCESS_INFORMATION info = {};
};

int Fail(const char* what, Process* left) {
  std::printf("traycheck: %s\n", what);
  if (left) left->Kill();
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return Fail("usage: zorvelix_traycheck.exe PATH\\zorvelix-host.exe", nullptr);
  WCHAR full[MAX_PATH + 1];
  DWORD n = GetFullPathNameW(argv[1], MAX_PATH + 1, full, nullptr);
  if (n == 0 || n > MAX_PATH) return Fail("the path is too long", nullptr);
  std::wstring exe = full;
  std::wstring cfg = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"zorvelix.cfg";
  DeleteFileW(cfg.c_str());

  Process first;
  if (!first.Start(exe, L"")) return Fail("cannot start the program", nullptr);
  // Idle for input: its window made and its message loop running, so it can be found.
  if (WaitForInputIdle(first.info.hProcess, kStartWait) != 0) return Fail("the program did not come up", &first);
  std::printf("traycheck: %s is running\n", Utf8(exe).c_str());

  Process exit;
  if (!exit.Start(exe, L" --exit")) return Fail("cannot start the program with --exit", &first);
  long exitCode = exit.End(kEndWait);
  long firstCode = first.End(kEndWait);
  std::printf("traycheck: --exit ended with %ld, the running program with %ld\n", exitCode, firstCode);
  if (exitCode != 0) return Fail("--exit failed", &first);
  if (firstCode != 0) return Fail("the running program did not end well", &first);
  if (GetFileAttributesW(cfg.c_str()) == INVALID_FILE_ATTRIBUTES) return Fail("no settings written at the end", nullptr);
  std::printf("traycheck: the settings were written to %s\n", Utf8(cfg).c_str());
  return 0;
}
