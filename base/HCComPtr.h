// One owned reference to a COM object: released in the destructor unless handed
// over with Detach.
#pragma once

template <class T>
class HCComPtr {
 public:
  HCComPtr() : object(nullptr) {}
  ~HCComPtr() { Release(); }
  HCComPtr(const HCComPtr&) = delete;
  HCComPtr& operator=(const HCComPtr&) = delete;

  T* operator->() const { return object; }
  T* Get() const { return object; }
  // Where a creating call stores the new reference; what was held is released first.
  T** Out() {
    Release();
    return &object;
  }
  T* Detach() {
    T* held = object;
    object = nullptr;
    return held;
  }
  void Release() {
    if (object) object->Release();
    object = nullptr;
  }

 private:
  T* object;
};
