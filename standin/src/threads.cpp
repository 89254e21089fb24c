// Thread identity for the native stand-in.
#include <windows.h>

#include <atomic>

#include "state.h"

DWORD WINAPI GetCurrentThreadId() {
  static std::atomic<DWORD> next{100};
  thread_local DWORD id = next.fetch_add(4);
  return id;
}

bool standin_internal::CloseOtherHandle(HANDLE) { return false; }
