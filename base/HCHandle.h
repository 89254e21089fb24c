// An owned kernel handle (thread, event, timer): closed by the destructor unless
// handed over with Detach. Null while it holds none.
#pragma once
#include <windows.h>

class HCHandle {
 public:
  HCHandle() : handle(nullptr) {}
  explicit HCHandle(HANDLE owned) : handle(owned) {}
  ~HCHandle() { Close(); }
  HCHandle(const HCHandle&) = delete;
  HCHandle& operator=(const HCHandle&) = delete;

  // Takes `owned`, closing what was held before.
  void Attach(HANDLE owned) {
    Close();
    handle = owned;
  }
  HANDLE Detach() {
    HANDLE out = handle;
    handle = nullptr;
    return out;
  }
  void Close() {
    if (handle) CloseHandle(Detach());
  }
  HANDLE Get() const { return handle; }
  explicit operator bool() const { return handle != nullptr; }

 private:
  HANDLE handle;
};
