// A library with the plug-in's three functions that will not be hosted: built once
// answering the version check with 0, and once giving no unit.
#include <windows.h>

#include "plugin/ITarnDll.h"

extern "C" int IsDllLoad(int32_t, const WCHAR*) { return ZV_ACCEPTS_VERSION; }
extern "C" ITarnDll* CreateTarnDll(HINSTANCE, int32_t) { return nullptr; }
extern "C" void ReleaseTarnDll(ITarnDll*) {}
