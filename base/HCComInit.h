// COM for the constructing thread, for the object's life: CoInitialize now, and
// CoUninitialize at the end only when that CoInitialize counted (S_OK or S_FALSE).
#pragma once
#include <windows.h>
#include <objbase.h>

class HCComInit {
 public:
  HCComInit() {
    HRESULT hr = CoInitialize(nullptr);
    initialized = hr == S_OK || hr == S_FALSE;
  }
  ~HCComInit() {
    if (initialized) CoUninitialize();
  }
  HCComInit(const HCComInit&) = delete;
  HCComInit& operator=(const HCComInit&) = delete;

 private:
  bool initialized;
};
