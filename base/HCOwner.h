// One owned platform object: closed by the destructor, or by whatever replaces it,
// unless handed over with Detach. Traits name the type, the value held while there is
// none (the kind's sentinel) and how one is closed; each kind of object has its own.
#pragma once

template <class Traits>
class HCOwner {
 public:
  typedef typename Traits::Type Type;

  HCOwner() : value(Traits::None()) {}
  explicit HCOwner(Type owned) : value(owned) {}
  ~HCOwner() { Close(); }
  HCOwner(const HCOwner&) = delete;
  HCOwner& operator=(const HCOwner&) = delete;
  HCOwner(HCOwner&& other) noexcept : value(other.Detach()) {}
  HCOwner& operator=(HCOwner&& other) noexcept {
    if (this != &other) Attach(other.Detach());
    return *this;
  }

  // Takes `owned`, closing what was held before.
  void Attach(Type owned) {
    Close();
    value = owned;
  }
  Type Detach() {
    Type out = value;
    value = Traits::None();
    return out;
  }
  void Close() {
    if (value != Traits::None()) Traits::Close(Detach());
  }
  Type Get() const { return value; }
  explicit operator bool() const { return value != Traits::None(); }

 private:
  Type value;
};
