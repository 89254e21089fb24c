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

namespace standin {
// The refusals Refuse() turns on and off, each kept where its calls are.
void FailMoves(bool on);
void FailReads(bool on);
void FailFlushes(bool on);
void FailModuleFileName(bool on);
void FailHeapCreate(bool on);
void FailAtoms(bool on);
void FailCreateThread(bool on);
void FailCreateEvent(bool on);
void RefuseHighResolutionTimers(bool on);
}  // namespace standin
