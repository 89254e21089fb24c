// zorvelix-host's paths and its request to end a running instance: the program's own
// path however long it is, a library path made absolute and folded to one spelling,
// one key for one library file however its path is spelled, --exit waiting within its
// time for an instance still starting and answering "still running" whenever it could
// not see the instance go; and the plug-in's loading: the library search kept to the
// system folder, a library lacking a function refused, a host opened again.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/HCHandle.h"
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
  EXPECT_EQ(FoldedPath(L"c:\\pads\\z.dll"), L"C:\\PADS\\Z.DLL");
  // Longer than MAX_PATH: the query is asked again with the room it said it needs.
  const std::wstring deep = std::wstring(300, L'd') + L"\\zorvelix.dll";
  EXPECT_EQ(Utf8(FullPath(deep)), Utf8(folder + deep));
}

std::wstring RecordingPlugin() {
  WCHAR self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"zvrecording.dll";
}

// Every spelling of one file gives its identity; another file, even of the same bytes,
// another; a path with no file behind it its folded text.
TEST(Instance, KeyIsTheFileHoweverItsPathIsSpelled) {
  TempFolder folder;
  const std::wstring dll = folder.Path(L"zorvelix.dll");
  ASSERT_TRUE(WriteBytes(dll, Bytes(100, 7)));
  const std::wstring key = InstanceKey(dll);
  EXPECT_NE(key, FoldedPath(dll));
  std::wstring lower = dll;
  CharLowerBuffW(&lower[0], static_cast<DWORD>(lower.size()));
  const std::wstring spellings[] = {dll, L"\\\\?\\" + dll, lower, OnSecondDrive(dll)};
  for (const std::wstring& spelling : spellings) EXPECT_EQ(Utf8(InstanceKey(spelling)), Utf8(key)) << Utf8(spelling);

  TempFolder other;
  const std::wstring copy = other.Path(L"zorvelix.dll");
  ASSERT_TRUE(CopyFileW(dll.c_str(), copy.c_str(), FALSE));
  EXPECT_NE(InstanceKey(copy), key);
  const std::wstring missing = other.Path(L"gone.dll");
  EXPECT_EQ(Utf8(InstanceKey(missing)), Utf8(FoldedPath(missing)));
}

// An instance that holds its mutex but has no window yet is still starting: --exit
// does not answer that nothing runs, and answers so once the mutex is gone.
TEST(Instance, InstanceStillInItsStartIsNotReportedAsEnded) {
  const std::wstring key = FileIdentityKey(0x1234, 0, 99);
  HCHandle starting(CreateMutexW(nullptr, FALSE, InstanceMutexName(key).c_str()));
  ASSERT_TRUE(starting);
  EXPECT_FALSE(EndRunningInstance(key, 60));
  starting.Close();
  EXPECT_TRUE(EndRunningInstance(key, 60));
}

// The clock --exit reads, its sleeps and its waits for the process, scripted: time
// passes only by `step` per reading and by what it sleeps.
struct ScriptedClock {
  DWORD now = 1000;
  DWORD step = 0;
  unsigned readings = 0;
  std::vector<DWORD> sleeps, waits;
};
ScriptedClock clock;

DWORD WINAPI ReadClock() {
  if (++clock.readings > 1000) clock.now += 1000;  // a loop that never sleeps still ends
  DWORD now = clock.now;
  clock.now += clock.step;
  return now;
}
void WINAPI SleepOnClock(DWORD ms) {
  clock.sleeps.push_back(ms);
  clock.now += ms;
}
DWORD WINAPI WaitOnClock(HANDLE, DWORD ms) {
  clock.waits.push_back(ms);
  return WAIT_TIMEOUT;
}

// Waiting for an instance's window never takes it past its wait: the last look comes
// when the time is up.
TEST(Instance, StartIsWaitedForWithinTheWait) {
  const std::wstring key = FileIdentityKey(0x1234, 0, 98);
  HCHandle starting(CreateMutexW(nullptr, FALSE, InstanceMutexName(key).c_str()));
  ASSERT_TRUE(starting);
  clock = ScriptedClock();
  ImportHook ticks("kernel32.dll", "GetTickCount", reinterpret_cast<void*>(&ReadClock));
  ImportHook sleep("kernel32.dll", "Sleep", reinterpret_cast<void*>(&SleepOnClock));
  EXPECT_FALSE(EndRunningInstance(key, 50));
  EXPECT_EQ(clock.sleeps, (std::vector<DWORD>{20, 20, 10}));
}

// What the library search is asked for, with SetDefaultDllDirectories there or not.
struct SearchCalls {
  bool offered = true;
  std::vector<DWORD> defaults;           // SetDefaultDllDirectories
  std::vector<std::wstring> directories; // SetDllDirectoryW
  std::vector<DWORD> loads;              // LoadLibraryExW's flags
  std::wstring loaded;
  const char* hidden = nullptr;          // a function the library seems to lack
};
SearchCalls search;
ImportHook* procHook = nullptr;
ImportHook* loadHook = nullptr;

BOOL WINAPI RecordDefaults(DWORD flags) {
  search.defaults.push_back(flags);
  return TRUE;
}
FARPROC WINAPI OfferDefaults(HMODULE module, LPCSTR name) {
  if (reinterpret_cast<uintptr_t>(name) > 0xFFFF && strcmp(name, "SetDefaultDllDirectories") == 0)
    return search.offered ? reinterpret_cast<FARPROC>(&RecordDefaults) : nullptr;
  if (reinterpret_cast<uintptr_t>(name) > 0xFFFF && search.hidden && strcmp(name, search.hidden) == 0) return nullptr;
  return reinterpret_cast<FARPROC(WINAPI*)(HMODULE, LPCSTR)>(procHook->original())(module, name);
}
BOOL WINAPI RecordDirectory(LPCWSTR path) {
  search.directories.push_back(path ? path : L"(null)");
  return TRUE;
}
HMODULE WINAPI RecordLoad(LPCWSTR path, HANDLE file, DWORD flags) {
  search.loads.push_back(flags);
  search.loaded = path;
  return reinterpret_cast<HMODULE(WINAPI*)(LPCWSTR, HANDLE, DWORD)>(loadHook->original())(path, file, flags);
}

// Wine takes the system's libraries first whatever the program asks; Windows takes
// them from the program's folder unless told otherwise. So the calls themselves.
TEST(PluginHost, LibrariesAreTakenFromTheSystemFolderOnly) {
  const struct {
    bool offered;
    std::vector<DWORD> defaults;
    std::vector<std::wstring> directories;
    DWORD loadFlags;
  } cases[] = {
      {true, {LOAD_LIBRARY_SEARCH_SYSTEM32}, {}, LOAD_LIBRARY_SEARCH_SYSTEM32},
      // Windows 7 without its 2011 update: the flag would be refused.
      {false, {}, {L""}, 0},
  };
  ImportHook procs("kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(&OfferDefaults));
  ImportHook directory("kernel32.dll", "SetDllDirectoryW", reinterpret_cast<void*>(&RecordDirectory));
  ImportHook load("kernel32.dll", "LoadLibraryExW", reinterpret_cast<void*>(&RecordLoad));
  procHook = &procs;
  loadHook = &load;
  const std::wstring path = RecordingPlugin();
  for (const auto& c : cases) {
    search = SearchCalls();
    search.offered = c.offered;
    RestrictLibrarySearch();
    EXPECT_EQ(search.defaults, c.defaults) << c.offered;
    EXPECT_EQ(search.directories, c.directories) << c.offered;
    PluginHost host;
    EXPECT_EQ(host.Open(path), FAULT_NONE) << c.offered;
    EXPECT_EQ(search.loads, std::vector<DWORD>{c.loadFlags}) << c.offered;
    EXPECT_EQ(Utf8(search.loaded), Utf8(path)) << "by its full path";
  }
  procHook = loadHook = nullptr;
}

// A library that lacks any one of the plug-in's three functions is not hosted, and
// nothing of it is called.
TEST(PluginHost, LibraryLackingAFunctionIsNotHosted) {
  ImportHook procs("kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(&OfferDefaults));
  procHook = &procs;
  for (const char* lacking : {"IsDllLoad", "CreateTarnDll", "ReleaseTarnDll"}) {
    search = SearchCalls();
    search.hidden = lacking;
    PluginHost host;
    EXPECT_EQ(host.Open(RecordingPlugin()), FAULT_NOT_LOADABLE) << lacking;
    EXPECT_EQ(host.Unit(), nullptr) << lacking;
  }
  procHook = nullptr;
}

// A host opened again lets its unit go first.
TEST(PluginHost, OpeningAgainReleasesTheUnitFirst) {
  const std::wstring path = RecordingPlugin();
  HMODULE held = LoadLibraryW(path.c_str());  // keeps the notes across the host's unload
  ASSERT_NE(held, nullptr);
  typedef const char*(__cdecl * TakeFn)();
  TakeFn take = reinterpret_cast<TakeFn>(reinterpret_cast<void*>(GetProcAddress(held, "TakeRecordedCalls")));
  ASSERT_NE(take, nullptr);
  {
    PluginHost host;
    ASSERT_EQ(host.Open(path), FAULT_NONE);
    take();
    ASSERT_EQ(host.Open(path), FAULT_NONE);
    EXPECT_STREQ(take(), "Release");
  }
  FreeLibrary(held);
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
BOOL WINAPI WindowGone(HWND) { return FALSE; }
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

  PluginHost host;
  ASSERT_EQ(host.Open(RecordingPlugin()), FAULT_NONE);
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
  {
    // The request refused because the window has just gone: that instance has ended.
    ImportHook refusal("user32.dll", "PostMessageW", reinterpret_cast<void*>(&RefusePost));
    ImportHook gone("user32.dll", "IsWindow", reinterpret_cast<void*>(&WindowGone));
    EXPECT_TRUE(EndRunningInstance(folded, 0));
  }

  // The process is waited for with what is left of the wait, never more.
  const struct {
    DWORD wait, step, left;
  } waits[] = {{50, 7, 43}, {5, 7, 0}};
  for (const auto& w : waits) {
    clock = ScriptedClock();
    clock.step = w.step;
    ImportHook ticks("kernel32.dll", "GetTickCount", reinterpret_cast<void*>(&ReadClock));
    ImportHook wait("kernel32.dll", "WaitForSingleObject", reinterpret_cast<void*>(&WaitOnClock));
    EXPECT_FALSE(EndRunningInstance(folded, w.wait));
    EXPECT_EQ(clock.waits, std::vector<DWORD>{w.left}) << w.wait;
    DropQueuedMessages();
  }
}

}  // namespace
