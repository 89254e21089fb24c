// zorvelix-host's paths and its request to end a running instance: the program's own
// path however long it is, a library path made absolute and folded to one spelling,
// and --exit answering "still running" whenever it could not see the instance go.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>

#include "support/PlatformHooks.h"
#include "support/TestFiles.h"
#include "tray/Instance.h"
#include "tray/PluginHost.h"
#include "tray/TrayApp.h"
#include "tray/TrayText.h"

namespace {

// The program's path as GetModuleFileNameW reports it: cut to the buffer, and the
// buffer's size returned, when it does not fit.
std::wstring reportedPath;
ImportHook* moduleNameHook = nullptr;

DWORD WINAPI ReportPath(HMODULE module, LPWSTR out, DWORD size) {
  if (module) {
    typedef DWORD(WINAPI * Fn)(HMODULE, LPWSTR, DWORD);
    return reinterpret_cast<Fn>(moduleNameHook->original())(module, out, size);
  }
  if (size == 0) return 0;
  if (reportedPath.size() < size) {
    lstrcpynW(out, reportedPath.c_str(), static_cast<int>(size));
    return static_cast<DWORD>(reportedPath.size());
  }
  lstrcpynW(out, reportedPath.c_str(), static_cast<int>(size));
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

TEST(Instance, ProgramPathOfAnyLength) {
  ImportHook hook("kernel32.dll", "GetModuleFileNameW", reinterpret_cast<void*>(&ReportPath));
  moduleNameHook = &hook;
  // Around MAX_PATH, and paths only a long-path folder gives.
  for (size_t length : {30u, 259u, 260u, 261u, 262u, 700u, 5000u}) {
    reportedPath = L"C:\\" + std::wstring(length - 21, L'd') + L"\\zorvelix-host.exe";
    ASSERT_EQ(reportedPath.size(), length);
    EXPECT_EQ(ProgramPath(), reportedPath) << length;
  }
  moduleNameHook = nullptr;
}

// A library named on the command line relative to the current folder: loaded, started
// at logon and ended by --exit under its full path, in whichever case it was typed.
TEST(Instance, RelativeLibraryPathIsMadeFullAndFolded) {
  WCHAR current[MAX_PATH];
  DWORD n = GetCurrentDirectoryW(MAX_PATH, current);
  ASSERT_GT(n, 0u);
  std::wstring folder(current, n);
  if (folder.back() != L'\\') folder += L'\\';
  EXPECT_EQ(FullPath(L"pads\\zorvelix.dll"), folder + L"pads\\zorvelix.dll");
  std::wstring upper = folder + L"PADS\\ZORVELIX.DLL";
  CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
  EXPECT_EQ(FoldedPath(L"pads\\Zorvelix.dll"), upper);
  EXPECT_EQ(FoldedPath(L"pads\\Zorvelix.dll"), FoldedPath(folder + L"PADS\\zorvelix.DLL"));
}

// Drops what the window's end posted, WM_QUIT among it, which a later test's modal
// loop must not meet.
void DropQueuedMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

void EndAndDrop(TrayApp* app) {
  delete app;
  DropQueuedMessages();
}

BOOL WINAPI IgnoreNotify(DWORD, PNOTIFYICONDATAW) { return TRUE; }
BOOL WINAPI RefusePost(HWND, UINT, WPARAM, LPARAM) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}
HANDLE WINAPI RefuseOpen(DWORD, BOOL, DWORD) {
  SetLastError(ERROR_ACCESS_DENIED);
  return nullptr;
}

// --exit cannot tell an instance it may not ask, or may not wait for, from one still
// running: it never reports that instance as ended.
TEST(Instance, EndIsNotReportedWhenItCouldNotBeSeen) {
  ImportHook notify("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(&IgnoreNotify));
  const std::wstring folded = L"C:\\PADS\\ZORVELIX.DLL";
  EXPECT_TRUE(EndRunningInstance(folded, 0)) << "no instance: nothing is left running";

  WCHAR self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  path = path.substr(0, path.find_last_of(L'\\') + 1) + L"zvrecording.dll";
  PluginHost host;
  ASSERT_EQ(host.Open(path), FAULT_NONE);
  std::unique_ptr<TrayApp, void (*)(TrayApp*)> made(new TrayApp(host, InstanceName(folded), L""), EndAndDrop);
  TrayApp& app = *made;
  ASSERT_TRUE(app.Create(GetModuleHandleW(nullptr)));
  ASSERT_EQ(FindInstanceWindow(folded), app.Window());

  const struct {
    const char* what;
    const char* name;
    void* refusal;
  } cases[] = {
      {"the close request refused", "PostMessageW", reinterpret_cast<void*>(&RefusePost)},
      {"the process not to be waited for", "OpenProcess", reinterpret_cast<void*>(&RefuseOpen)},
  };
  for (const auto& c : cases) {
    ImportHook refusal(strcmp(c.name, "OpenProcess") == 0 ? "kernel32.dll" : "user32.dll", c.name, c.refusal);
    EXPECT_FALSE(EndRunningInstance(folded, 0)) << c.what;
    DropQueuedMessages();
    EXPECT_TRUE(IsWindow(app.Window())) << c.what;
  }
}

}  // namespace
