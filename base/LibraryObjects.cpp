// Library-wide objects: set up when the library is loaded, before any export can
// run, and released in reverse order when it is unloaded.
#include "base/HCPrivateHeap.h"

HCPrivateHeap stringHeap;

namespace {

struct LibraryObjects {
  LibraryObjects() { stringHeap.Create(32); }
  ~LibraryObjects() { stringHeap.Destroy(); }
};

LibraryObjects libraryObjects;

}  // namespace
