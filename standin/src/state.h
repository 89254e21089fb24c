// Internal seams between the stand-in's parts.
#pragma once
#include <windows.h>

namespace standin_internal {
void ResetFiles();
void ResetSystem();
// Lets other kinds of handle (threads, events) share CloseHandle; true when it was one of theirs.
bool CloseOtherHandle(HANDLE handle);
void ResetThreads();
void ResetKeyboard();
}  // namespace standin_internal
