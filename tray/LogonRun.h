// The program's own value under the current user's Run key, which starts it at logon.
#pragma once
#include <windows.h>

#include <string>

extern const WCHAR kLogonValueName[];

// The command stored under the value; false when there is none.
bool ReadLogonCommand(std::wstring* command);
bool WriteLogonCommand(const std::wstring& command);
// True when no value is left.
bool RemoveLogonCommand();
