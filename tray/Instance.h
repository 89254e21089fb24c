// One running zorvelix-host per library: the library's path in one spelling, the
// hidden window an instance owns under that path's name, and the request to end it.
#pragma once
#include <windows.h>

#include <string>

extern const WCHAR kHostWindowClass[];

// The full path of the running program.
std::wstring ProgramPath();
// `path` made absolute against the current folder (unchanged when that fails).
std::wstring FullPath(const std::wstring& path);
// The absolute path with short names made long and letters in one case, so every
// spelling of one file gives one instance name.
std::wstring FoldedPath(const std::wstring& path);

// The hidden window of the instance running for this folded path; null when none.
HWND FindInstanceWindow(const std::wstring& foldedPath);
// Asks that instance to end and waits up to `waitMs` for its process to go; true
// when no instance is left running.
bool EndRunningInstance(const std::wstring& foldedPath, DWORD waitMs);
