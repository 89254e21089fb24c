// Growable string buffer on the string heap.
#pragma once
#include "mapping/HIString.h"

class HCStringTemp : public HIString {
 public:
  HCStringTemp() {}
  ~HCStringTemp() override { Clear(); }
  HCStringTemp(const HCStringTemp&) = delete;
  HCStringTemp& operator=(const HCStringTemp&) = delete;

  void Clear() override;
  WCHAR* Get() override { return buffer; }
  // Grows by half again when storage exists; the first allocation is exact
  // (at least 2 characters). Null, with the text kept, when the heap refuses.
  WCHAR* Reserve(int n) override;

  WCHAR* buffer = nullptr;
  int capacity = 0;  // characters besides the terminator
};
