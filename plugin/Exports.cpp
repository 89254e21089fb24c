// Entry points of zorvelix.dll: plain C functions, exported by name through zorvelix.def.
#include <windows.h>

#include <new>

#include "base/Text.h"
#include "plugin/HCZorvelUnit.h"
#include "plugin/ITarnDll.h"

namespace {
const WCHAR kInterfaceVersion[] = L"1.0.0";
}

// The loader lock is held here: the library-wide objects are set up by their own
// constructors, so there is nothing to do.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" int IsDllLoad(int32_t hostValue, const WCHAR* version) {
  return hostValue != 0 && version && TextCompare(version, kInterfaceVersion) == 0;
}

extern "C" ITarnDll* CreateTarnDll(HINSTANCE instance, int32_t) { return new (std::nothrow) HCZorvelUnit(instance); }

extern "C" void ReleaseTarnDll(ITarnDll* unit) { delete unit; }
