#include "support/TestFiles.h"

#include <cstdio>

TempFolder::TempFolder() {
  static unsigned counter = 0;
  WCHAR base[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH, base);
  std::wstring root(base, n);
  if (!root.empty() && root.back() != L'\\') root += L'\\';
  for (;;) {
    WCHAR name[64];
    wsprintfW(name, L"zvtest-%u-%u", static_cast<unsigned>(GetCurrentProcessId()), ++counter);
    dir_ = root + name;
    if (CreateDirectoryW(dir_.c_str(), nullptr)) break;
    // The process id keeps parallel runs apart and the counter separates folders within one run.
    // Only a leftover folder leads to the next number; retrying after another error could loop
    // forever.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
}

TempFolder::~TempFolder() {
  for (const std::wstring& path : names_) {
    for (const std::wstring& p : {path, path + L".tmp"}) {
      // DeleteFileW refuses a read-only file, so a test that set that attribute would otherwise
      // leave the file behind.
      SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(p.c_str());
    }
  }
  // Succeeds only on an empty folder, so files made without Path() keep it in place.
  RemoveDirectoryW(dir_.c_str());
}

std::wstring TempFolder::Path(const std::wstring& name) {
  std::wstring path = dir_ + L"\\" + name;
  // Recorded whether or not the file is ever created; deleting a missing one merely fails.
  names_.push_back(path);
  return path;
}

bool ReadBytes(const std::wstring& path, Bytes* bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bytes->clear();
  unsigned char chunk[4096];
  DWORD done = 0;
  bool ok = true;
  for (;;) {
    if (!ReadFile(h, chunk, sizeof chunk, &done, nullptr)) {
      ok = false;
      break;
    }
    // A successful read of zero bytes marks the end of the file.
    if (!done) break;
    bytes->insert(bytes->end(), chunk, chunk + done);
  }
  CloseHandle(h);
  return ok;
}

bool WriteBytes(const std::wstring& path, const Bytes& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  // Nothing is written for empty content: CREATE_ALWAYS has already left an empty file, and done
  // stays 0, equal to the size.
  BOOL ok = bytes.empty() || WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  CloseHandle(h);
  return ok && done == bytes.size();
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Hex(const Bytes& bytes, size_t limit) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    std::snprintf(b, sizeof b, "%02X ", bytes[i]);
    out += b;
  }
  if (bytes.size() > limit) out += "...";
  return out;
}

std::wstring BesideTests(const wchar_t* name) {
  WCHAR exe[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring dir(exe, n);
  return dir.substr(0, dir.find_last_of(L'\\') + 1) + name;
}

#ifdef _WIN32
std::wstring OnSecondDrive(const std::wstring& path) {
  if (path.size() < 2 || (path[0] != L'C' && path[0] != L'c') || path[1] != L':') return std::wstring();
  return L"Y" + path.substr(1);
}

std::string Utf8(const std::wstring& text) {
  std::string out(text.size() * 3 + 1, '\0');
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0],
                              static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? n : 0);
  return out;
}
#endif
