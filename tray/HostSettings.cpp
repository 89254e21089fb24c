#include "tray/HostSettings.h"

const WCHAR kHostSettingsKey[] = L"Software\\zorvelix-host";
const WCHAR kFirstStartShownValue[] = L"FirstStartShown";
const WCHAR kShowNotesValue[] = L"ShowNotes";

bool ReadHostFlag(const WCHAR* name, bool fallback) {
  DWORD value = 0, bytes = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kHostSettingsKey, name, RRF_RT_REG_DWORD, nullptr, &value, &bytes) !=
      ERROR_SUCCESS)
    return fallback;
  return value != 0;
}

bool WriteHostFlag(const WCHAR* name, bool value) {
  DWORD data = value ? 1 : 0;
  return RegSetKeyValueW(HKEY_CURRENT_USER, kHostSettingsKey, name, REG_DWORD, &data, sizeof data) == ERROR_SUCCESS;
}
