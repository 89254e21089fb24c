#include "tray/PluginHost.h"

namespace {

const WCHAR kInterfaceVersion[] = L"1.0.0";
// IsDllLoad's first argument: any value but 0 says a host is asking.
const int32_t kHostValue = 1;

template <class F>
F Export(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

typedef BOOL(WINAPI* SetDefaultDllDirectoriesFn)(DWORD);

// Looked up, not imported: a program that imported it would not start where it is missing.
SetDefaultDllDirectoriesFn FindSetDefaultDllDirectories() {
  return Export<SetDefaultDllDirectoriesFn>(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
}

}  // namespace

void RestrictLibrarySearch() {
  if (SetDefaultDllDirectoriesFn restrict = FindSetDefaultDllDirectories()) restrict(LOAD_LIBRARY_SEARCH_SYSTEM32);
  else SetDllDirectoryW(L"");
}

HostFault PluginHost::Open(const std::wstring& path) {
  Close();
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FAULT_MISSING;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FAULT_NOT_LOADABLE;
  // Not LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR: the library's folder is where a plant lies.
  // Where the flag is unknown, LoadLibraryExW refuses it.
  DWORD search = FindSetDefaultDllDirectories() ? LOAD_LIBRARY_SEARCH_SYSTEM32 : 0;
  module = LoadLibraryExW(path.c_str(), nullptr, search);
  if (!module) return FAULT_NOT_LOADABLE;
  IsDllLoadFn isDllLoad = Export<IsDllLoadFn>(module, "IsDllLoad");
  CreateTarnDllFn createTarnDll = Export<CreateTarnDllFn>(module, "CreateTarnDll");
  releaseTarnDll = Export<ReleaseTarnDllFn>(module, "ReleaseTarnDll");
  HostFault fault = FAULT_NONE;
  if (!isDllLoad || !createTarnDll || !releaseTarnDll) fault = FAULT_NOT_LOADABLE;
  else if (!isDllLoad(kHostValue, kInterfaceVersion)) fault = FAULT_VERSION;
  else if (!(unit = createTarnDll(module, 0))) fault = FAULT_NO_UNIT;
  if (fault != FAULT_NONE) Unload();
  return fault;
}

int PluginHost::Save() {
  lastSave = unit ? unit->Save() : 0;
  return lastSave;
}

void PluginHost::ReleaseUnit() {
  if (unit) releaseTarnDll(unit);
  unit = nullptr;
}

void PluginHost::Unload() {
  // The unit's code goes with the library, so here the pointer is only dropped.
  unit = nullptr;
  if (module) FreeLibrary(module);
  module = nullptr;
  releaseTarnDll = nullptr;
}
