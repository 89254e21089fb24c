// String buffer interface: one text the callee may write into.
#pragma once
#include <windows.h>

class HIString {
 public:
  // Makes the string empty.
  virtual void Clear() = 0;
  // The text; may be null when the string has no storage.
  virtual WCHAR* Get() = 0;
  // Storage for at least n characters plus the terminator, or null.
  virtual WCHAR* Reserve(int n) = 0;
  virtual ~HIString() {}
};
