// The host side of the plug-in boundary, written the way a host application sees
// it: a library loaded by path, three exports found by name, and a unit that is
// nothing but a pointer to a table of functions called with `this` in ECX.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "plugin/ITarnDll.h"

// Calls `function` with `self` in ECX and `count` 32-bit arguments pushed right to
// left, as a C++ compiler for 32-bit Windows calls a member function. `stackDelta`
// receives how far the stack pointer moved across the call: 0 when the callee
// removed its own arguments, as thiscall requires.
extern "C" uint32_t ThiscallInvoke(const void* function, void* self, const uint32_t* args, int count,
                                   int32_t* stackDelta);

template <class T>
uint32_t Arg(T* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

class TarnUnit {
 public:
  explicit TarnUnit(void* unit) : unit(unit) {}

  // One operation by its place in the table; every call checks the stack balance.
  uint32_t Call(int slot, const uint32_t* args, int count);
  uint32_t Call(int slot) { return Call(slot, nullptr, 0); }
  uint32_t Call(int slot, uint32_t a) { return Call(slot, &a, 1); }
  uint32_t Call(int slot, uint32_t a, uint32_t b) {
    uint32_t args[2] = {a, b};
    return Call(slot, args, 2);
  }
  uint32_t Call(int slot, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    uint32_t args[4] = {a, b, c, d};
    return Call(slot, args, 4);
  }

  int GetName(DllText* name) { return Call(SLOT_GET_NAME, Arg(name)); }
  int GetInfo(DllVersion* v, DllBuffer* path, DllText* maker, DllText* category) {
    return Call(SLOT_GET_INFO, Arg(v), Arg(path), Arg(maker), Arg(category));
  }
  int Start(HWND window) { return Call(SLOT_START, Arg(window), 0); }
  int Stop() { return Call(SLOT_STOP); }
  int Save() { return Call(SLOT_SAVE); }
  int GetIcon(DllIcon* icon) { return Call(SLOT_GET_ICON, Arg(icon)); }
  int GetNumber(int32_t* number) { return Call(SLOT_GET_NUMBER, Arg(number)); }
  int GetNumberFor(int32_t* number, int32_t value) {
    return Call(SLOT_GET_NUMBER_FOR, Arg(number), static_cast<uint32_t>(value));
  }

  void* Pointer() const { return unit; }
  // Calls whose stack pointer did not come back where it was (never expected).
  int unbalancedCalls = 0;

 private:
  void* unit;
};

class TarnLibrary {
 public:
  TarnLibrary() = default;
  ~TarnLibrary() { Unload(); }
  TarnLibrary(const TarnLibrary&) = delete;
  TarnLibrary& operator=(const TarnLibrary&) = delete;

  // LoadLibraryW and the three exports by name; false when any is missing.
  bool Load(const std::wstring& path);
  void Unload();
  HMODULE Module() const { return module; }

  int IsDllLoad(int32_t hostValue, const WCHAR* version) { return isDllLoad(hostValue, version); }
  void* CreateTarnDll(int32_t value) { return createTarnDll(module, value); }
  void ReleaseTarnDll(void* unit) { releaseTarnDll(unit); }

 private:
  typedef int(__cdecl* IsDllLoadFn)(int32_t, const WCHAR*);
  typedef void*(__cdecl* CreateTarnDllFn)(HINSTANCE, int32_t);
  typedef void(__cdecl* ReleaseTarnDllFn)(void*);

  HMODULE module = nullptr;
  IsDllLoadFn isDllLoad = nullptr;
  CreateTarnDllFn createTarnDll = nullptr;
  ReleaseTarnDllFn releaseTarnDll = nullptr;
};

// The folder of the running program, with a trailing backslash.
std::wstring ProgramFolder();
