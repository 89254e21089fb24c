// The test programs stand where the library's load and unload would: the library-wide
// objects exist for the whole run, set up before the first test as the library's
// entry point does.
#include "base/LibraryObjects.h"

namespace {

struct LibraryObjectsForTests {
  LibraryObjectsForTests() { LoadLibraryObjects(); }
  ~LibraryObjectsForTests() { UnloadLibraryObjects(); }
};

LibraryObjectsForTests libraryObjects;

}  // namespace
