// COM for the constructing thread, for the object's life: CoInitialize now, and
// CoUninitialize at the end only when that CoInitialize counted (S_OK or S_FALSE), and
// only on that thread: a count is per thread, so undoing it on another would take down
// COM that the other thread's owner set up.
#pragma once
#include <windows.h>
#include <objbase.h>

class HCComInit {
 public:
  HCComInit() : thread(GetCurrentThreadId()) {
    HRESULT hr = CoInitialize(nullptr);
    initialized = hr == S_OK || hr == S_FALSE;
  }
  ~HCComInit() {
    if (initialized && GetCurrentThreadId() == thread) CoUninitialize();
  }
  HCComInit(const HCComInit&) = delete;
  HCComInit& operator=(const HCComInit&) = delete;

 private:
  DWORD thread;
  bool initialized;
};
