// Entry points of zorvelix.dll.
#include <windows.h>

// The loader lock is held here: the library-wide objects are set up by their own
// constructors, so there is nothing to do.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
