// One owned reference to a COM object: released in the destructor unless handed
// over with Detach. Moves hand the reference on; it is never copied.
#pragma once

template <class T>
class HCComPtr {
 public:
  HCComPtr() : object(nullptr) {}
  // Takes over a reference the caller owns.
  explicit HCComPtr(T* owned) : object(owned) {}
  HCComPtr(HCComPtr&& other) : object(other.Detach()) {}
  HCComPtr& operator=(HCComPtr&& other) {
    if (this != &other) Attach(other.Detach());
    return *this;
  }
  ~HCComPtr() { Release(); }
  HCComPtr(const HCComPtr&) = delete;
  HCComPtr& operator=(const HCComPtr&) = delete;

  T* operator->() const { return object; }
  T* Get() const { return object; }
  explicit operator bool() const { return object != nullptr; }
  // Where a creating call stores the new reference; what was held is released first.
  T** Out() {
    Release();
    return &object;
  }
  // Takes over `owned`, releasing what was held.
  void Attach(T* owned) {
    T* old = object;
    object = owned;
    if (old) old->Release();
  }
  T* Detach() {
    T* held = object;
    object = nullptr;
    return held;
  }
  void Swap(HCComPtr& other) {
    T* held = object;
    object = other.object;
    other.object = held;
  }
  void Release() {
    T* old = Detach();
    if (old) old->Release();
  }

 private:
  T* object;
};
