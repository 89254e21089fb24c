// One running zorvelix-host per library file: the key that names the file however its
// path is spelled, the hidden window an instance owns under that key's name, and the
// request to end it.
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

// The library file's identity (volume serial number and file index), so `\\?\`, another
// case, a second drive letter or a share give one instance; the folded path where the
// file cannot be opened.
std::wstring InstanceKey(const std::wstring& path);

// The hidden window of the instance running for this key; null when none.
HWND FindInstanceWindow(const std::wstring& key);
// Asks that instance to end and waits up to `waitMs` for its process to go; true
// when no instance is left running. An instance still in its start (its mutex taken,
// its window not yet made) is waited for within the same time.
bool EndRunningInstance(const std::wstring& key, DWORD waitMs);
