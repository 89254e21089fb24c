#include "tray/Instance.h"

#include <vector>

#include "base/HCHandle.h"
#include "tray/TrayText.h"

const WCHAR kHostWindowClass[] = L"ZorvelixTrayWindow";

namespace {

// How often --exit looks again for the window of an instance still in its start.
const DWORD kStartPollMs = 20;

// Runs a path query that reports the length it needs when the buffer is short.
template <class Query>
std::wstring GrowingQuery(const std::wstring& fallback, Query query) {
  std::vector<WCHAR> buffer(MAX_PATH + 1);
  for (int tries = 0; tries < 3; ++tries) {
    DWORD n = query(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return fallback;
    // On success n leaves out the terminator; for a short buffer it is the needed size with the
    // terminator.
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(n + 1);
  }
  return fallback;
}

}  // namespace

std::wstring ProgramPath() {
  std::vector<WCHAR> buffer(MAX_PATH + 1);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // This call cuts the path instead of reporting the needed size, so the buffer doubles from 261
    // until there is room to spare, stopping at 33408.
    if (n < buffer.size() - 1 || buffer.size() > 32768) return std::wstring(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring FullPath(const std::wstring& path) {
  return GrowingQuery(path, [&](WCHAR* out, DWORD size) { return GetFullPathNameW(path.c_str(), size, out, nullptr); });
}

std::wstring FoldedPath(const std::wstring& path) {
  std::wstring full = FullPath(path);
  std::wstring folded =
      GrowingQuery(full, [&](WCHAR* out, DWORD size) { return GetLongPathNameW(full.c_str(), out, size); });
  if (!folded.empty()) CharUpperBuffW(&folded[0], static_cast<DWORD>(folded.size()));
  return folded;
}

std::wstring InstanceKey(const std::wstring& path) {
  // No access to the contents is asked, and every sharing allowed: the running
  // instance holds the library loaded.
  HCFileHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!file || !GetFileInformationByHandle(file.Get(), &info)) return FoldedPath(path);
  return FileIdentityKey(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
}

HWND FindInstanceWindow(const std::wstring& key) {
  return FindWindowW(kHostWindowClass, InstanceName(key).c_str());
}

bool EndRunningInstance(const std::wstring& key, DWORD waitMs) {
  DWORD start = GetTickCount();
  HWND window = FindInstanceWindow(key);
  // Its mutex without its window: the instance is loading the library; its window
  // comes next, and with it the way to end it.
  while (!window) {
    HCHandle starting(OpenMutexW(SYNCHRONIZE, FALSE, InstanceMutexName(key).c_str()));
    if (!starting) return true;
    DWORD spent = GetTickCount() - start;
    if (spent >= waitMs) return false;
    Sleep(spent + kStartPollMs < waitMs ? kStartPollMs : waitMs - spent);
    window = FindInstanceWindow(key);
  }
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  HCHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
  // The instance ends as it does for its own 終了: keys let go, settings saved.
  if (!PostMessageW(window, WM_CLOSE, 0, 0)) return !IsWindow(window);
  if (!process) return false;
  DWORD spent = GetTickCount() - start;
  return WaitForSingleObject(process.Get(), spent < waitMs ? waitMs - spent : 0) == WAIT_OBJECT_0;
}
