/*
 * Carries calls from the host into a plug-in library. TarnLibrary finds the exports; TarnUnit
 * reads the function table through the unit's first pointer and sends its calls through
 * ThiscallInvoke, which restores the stack pointer whatever the callee left. Units must be
 * released before Unload, which clears the release function.
 */
#include "hosts/common/TarnHost.h"

// cdecl itself: arguments on the stack, the caller cleans up. ebx, esi and edi are
// preserved by any callee, so ebx keeps the stack pointer from before the pushes.
asm(R"(
    .text
    .globl _ThiscallInvoke
_ThiscallInvoke:
    pushl %ebp
    movl  %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl  16(%ebp), %esi
    movl  20(%ebp), %edi
    movl  %esp, %ebx
1:  testl %edi, %edi
    jz    2f
    decl  %edi
    pushl (%esi,%edi,4)
    jmp   1b
2:  movl  12(%ebp), %ecx
    call  *8(%ebp)
    movl  %esp, %edx
    subl  %ebx, %edx
    movl  %ebx, %esp
    movl  24(%ebp), %ecx
    testl %ecx, %ecx
    jz    3f
    movl  %edx, (%ecx)
3:  popl  %edi
    popl  %esi
    popl  %ebx
    popl  %ebp
    ret
)");

uint32_t TarnUnit::Call(int slot, const uint32_t* args, int count) {
  const void* const* table = *static_cast<const void* const* const*>(unit);
  int32_t delta = 0;
  uint32_t result = ThiscallInvoke(table[slot], unit, args, count, &delta);
  // With two arguments pushed, a callee that removes them gives 0; one that leaves them gives -8.
  if (delta != 0) ++unbalancedCalls;
  return result;
}

bool TarnLibrary::Load(const std::wstring& path) {
  Unload();
  module = LoadLibraryW(path.c_str());
  if (!module) return false;
  isDllLoad = reinterpret_cast<IsDllLoadFn>(reinterpret_cast<void*>(GetProcAddress(module, "IsDllLoad")));
  createTarnDll = reinterpret_cast<CreateTarnDllFn>(reinterpret_cast<void*>(GetProcAddress(module, "CreateTarnDll")));
  releaseTarnDll =
      reinterpret_cast<ReleaseTarnDllFn>(reinterpret_cast<void*>(GetProcAddress(module, "ReleaseTarnDll")));
  if (isDllLoad && createTarnDll && releaseTarnDll) return true;
  // All three exports or none: a partial set is dropped together with the module.
  Unload();
  return false;
}

void TarnLibrary::Unload() {
  if (module) FreeLibrary(module);
  module = nullptr;
  isDllLoad = nullptr;
  createTarnDll = nullptr;
  releaseTarnDll = nullptr;
}

std::wstring ProgramFolder() {
  WCHAR path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  size_t slash = folder.find_last_of(L"\\/");
  // Cutting after the separator keeps it: C:\Temp\a.exe gives C:\Temp\. Without one the result is
  // empty.
  return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}
