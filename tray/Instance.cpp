/*
 * Turns a library path into one spelling and uses it to find or end the instance serving that
 * library. The window functions need FoldedPath's result, since InstanceName hashes the text
 * exactly as it stands.
 */
#include "tray/Instance.h"

#include <vector>

#include "base/HCHandle.h"
#include "tray/TrayText.h"

const WCHAR kHostWindowClass[] = L"ZorvelixTrayWindow";

namespace {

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

HWND FindInstanceWindow(const std::wstring& foldedPath) {
  return FindWindowW(kHostWindowClass, InstanceName(foldedPath).c_str());
}

bool EndRunningInstance(const std::wstring& foldedPath, DWORD waitMs) {
  HWND window = FindInstanceWindow(foldedPath);
  if (!window) return true;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  // Opened before the close is posted, so the wait is on this very process even if it ends at
  // once.
  HCHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
  // The instance ends as it does for its own 終了: keys let go, settings saved.
  if (!PostMessageW(window, WM_CLOSE, 0, 0)) return !IsWindow(window);
  if (!process) return false;
  return WaitForSingleObject(process.Get(), waitMs) == WAIT_OBJECT_0;
}
