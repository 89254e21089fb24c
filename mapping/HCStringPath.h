// Fixed path buffer (MAX_PATH characters plus the terminator), no heap storage.
#pragma once
#include "mapping/HIString.h"

class HCStringPath : public HIString {
 public:
  static const int kCapacity = MAX_PATH;  // characters besides the terminator

  HCStringPath() { buffer[0] = 0; }
  ~HCStringPath() override { buffer[0] = 0; }
  HCStringPath(const HCStringPath&) = delete;
  HCStringPath& operator=(const HCStringPath&) = delete;

  void Clear() override { buffer[0] = 0; }
  WCHAR* Get() override { return buffer; }
  WCHAR* Reserve(int n) override { return n <= kCapacity ? buffer : nullptr; }

  // The module's file name with everything after the last `findChar` of its
  // last part (up to `stopChar`) replaced by `newText`; 1 or 0. A name the platform
  // cut to fit the buffer gives 0.
  int SetModulePath(HINSTANCE instance, const WCHAR* newText, WCHAR findChar, WCHAR stopChar);
  // The module's file name with its extension replaced: "x.dll" and "cfg" give "x.cfg".
  int SetModuleExt(HINSTANCE instance, const WCHAR* ext) { return SetModulePath(instance, ext, L'.', L'\\'); }

  WCHAR buffer[kCapacity + 1];
};
