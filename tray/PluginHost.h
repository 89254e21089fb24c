// zorvelix.dll as any host holds it: the library loaded by path, its three functions
// found by name, the version asked, one unit made, and the unit driven through its
// interface until it is released and the library let go.
#pragma once
#include <windows.h>

#include <string>

#include "plugin/ITarnDll.h"
#include "tray/TrayText.h"

// From here on this process takes libraries from the system folder only, so a library
// planted beside the program under a system library's name (a winmm.dll left in the
// Downloads folder) never runs. Windows 7 without its 2011 update lacks the means:
// there only the current folder is taken off the search.
void RestrictLibrarySearch();

class PluginHost {
 public:
  PluginHost() = default;
  ~PluginHost() { Close(); }
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // Loads the library by its full path, what it imports from the system folder only,
  // asks it for interface version 1.0.0 and makes its unit; on a
  // fault nothing stays loaded.
  HostFault Open(const std::wstring& path);
  ITarnDll* Unit() const { return unit; }
  // The unit's Save: 1 only when its settings file now holds the table. The latest
  // answer stays in LastSave (1 before any save).
  int Save();
  int LastSave() const { return lastSave; }
  // ReleaseTarnDll; the library stays loaded until Unload.
  void ReleaseUnit();
  void Unload();
  void Close() {
    ReleaseUnit();
    Unload();
  }

 private:
  typedef int(__cdecl* IsDllLoadFn)(int32_t, const WCHAR*);
  typedef ITarnDll*(__cdecl* CreateTarnDllFn)(HINSTANCE, int32_t);
  typedef void(__cdecl* ReleaseTarnDllFn)(ITarnDll*);

  HMODULE module = nullptr;
  ReleaseTarnDllFn releaseTarnDll = nullptr;
  ITarnDll* unit = nullptr;
  int lastSave = 1;
};
