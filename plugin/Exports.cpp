// Entry points of zorvelix.dll: plain C functions, exported by name through zorvelix.def.
#include <windows.h>

#include <new>

#include "base/LibraryObjects.h"
#include "base/Text.h"
#include "plugin/HCZorvelUnit.h"
#include "plugin/ITarnDll.h"

namespace {
const WCHAR kInterfaceVersion[] = L"1.0.0";
}

// The loader lock is held here, so only the library-wide objects are set up: an
// atom and heaps, which load no other library. A heap that cannot be created leaves
// the operations that need it failing cleanly, so the load itself never fails.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) LoadLibraryObjects();
  else if (reason == DLL_PROCESS_DETACH) UnloadLibraryObjects();
  return TRUE;
}

extern "C" int IsDllLoad(int32_t hostValue, const WCHAR* version) {
  return hostValue != 0 && version && TextCompare(version, kInterfaceVersion) == 0;
}

extern "C" ITarnDll* CreateTarnDll(HINSTANCE instance, int32_t) { return new (std::nothrow) HCZorvelUnit(instance); }

// The same end as a host's delete through the table.
extern "C" void ReleaseTarnDll(ITarnDll* unit) {
  if (unit) unit->Destroy(kDestroyFree);
}
