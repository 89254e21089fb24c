// A settings file that could not be read, kept under a name of its own before a save
// writes the table in its place.
#pragma once
#include <windows.h>

// Renames the file at `path` to the first free name of "<path>.bad", "<path>.bad2",
// "<path>.bad3", ... beside it, never over a file already there, so its bytes stay as
// they were. 1 when it has moved or there was no file; 0 when it is still where it was
// (held open, the folder refusing the rename, every name taken): nothing may then be
// written over it.
int KeepFileAside(const WCHAR* path);
