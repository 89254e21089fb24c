/*
 * Reads, writes and deletes one string value under the current user's Run key; the calls keep no
 * state between them.
 */
#include "tray/LogonRun.h"

#include <vector>

namespace {
const WCHAR kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
}

const WCHAR kLogonValueName[] = L"zorvelix-host";

bool ReadLogonCommand(std::wstring* command) {
  DWORD bytes = 0;
  const DWORD kinds = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  // The first call only measures: bytes comes back as the size in bytes, terminator included.
  if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kLogonValueName, kinds, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
    return false;
  std::vector<WCHAR> text(bytes / sizeof(WCHAR) + 1);
  bytes = static_cast<DWORD>(text.size() * sizeof(WCHAR));
  if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kLogonValueName, kinds, nullptr, text.data(), &bytes) != ERROR_SUCCESS)
    return false;
  command->assign(text.data());
  return true;
}

bool WriteLogonCommand(const std::wstring& command) {
  // The size counts the terminator, so 10 characters give 22 bytes.
  DWORD bytes = static_cast<DWORD>((command.size() + 1) * sizeof(WCHAR));
  return RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kLogonValueName, REG_SZ, command.c_str(), bytes) == ERROR_SUCCESS;
}

bool RemoveLogonCommand() {
  LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kLogonValueName);
  // A value already absent counts as removed.
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}
